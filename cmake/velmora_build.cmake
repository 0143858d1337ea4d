# How the project is compiled and linked, tuned for build time. A cold build is dominated by the
# same Qt, QCoro and JSON headers parsed and instantiated again in every source, and by every test
# executable linking its own copy of the project's libraries; the settings below share that work.
#
#   VELMORA_SHARED_LIBS          the project's libraries as shared libraries (default: on, except in
#                                release builds, where the program links them statically)
#   VELMORA_PRECOMPILE_HEADERS   external headers precompiled once per library; the tests reuse the
#                                precompiled headers of the library they test
# lld links when it is installed, and ccache is used when present.

if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel|RelWithDebInfo)$")
  set(velmora_release_build ON)
else()
  set(velmora_release_build OFF)
endif()
if(velmora_release_build)
  set(velmora_shared_default OFF)
else()
  set(velmora_shared_default ON)
endif()
option(VELMORA_SHARED_LIBS "Build the project's libraries as shared libraries" ${velmora_shared_default})
option(VELMORA_PRECOMPILE_HEADERS "Precompile the external headers per library and reuse them in the tests" ON)

if(VELMORA_SHARED_LIBS)
  set(VELMORA_LIBRARY_TYPE SHARED)
else()
  set(VELMORA_LIBRARY_TYPE STATIC)
endif()

# lld links a test in a fraction of the time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" VELMORA_HAVE_LLD)
if(VELMORA_HAVE_LLD)
  add_link_options("-fuse-ld=lld")
endif()

# ccache caches sources compiled with a precompiled header only with these sloppiness settings
# (it cannot see __DATE__/__TIME__ or #defines through the .gch, and the .gch is always newer than
# the sources it serves). They are set for this build alone, not in the user's ccache settings.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(VELMORA_ENV_PROGRAM env)
  if(VELMORA_PRECOMPILE_HEADERS AND VELMORA_ENV_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${VELMORA_ENV_PROGRAM}"
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" "${CCACHE_PROGRAM}")
  else()
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  endif()
endif()
if(VELMORA_PRECOMPILE_HEADERS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Keeps the precompiled header visible in ccache's preprocessor mode.
  add_compile_options(-fpch-preprocess)
endif()

# AUTOMOC through a wrapper that passes moc the project's include folders only (see the wrapper).
option(VELMORA_LEAN_MOC "Run moc without the external include folders" ON)
set(VELMORA_MOC_WRAPPER "")
if(VELMORA_LEAN_MOC AND CMAKE_HOST_UNIX)
  set(VELMORA_REAL_MOC "")
  if(TARGET Qt6::moc)
    get_target_property(VELMORA_REAL_MOC Qt6::moc IMPORTED_LOCATION)
  endif()
  if(VELMORA_REAL_MOC)
    set(VELMORA_MOC_WRAPPER "${PROJECT_BINARY_DIR}/velmora-moc")
    configure_file("${CMAKE_CURRENT_LIST_DIR}/moc_wrapper.sh.in" "${VELMORA_MOC_WRAPPER}" @ONLY
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endif()

# velmora_lean_moc(<target>): the wrapper for the target's AUTOMOC.
function(velmora_lean_moc target)
  if(VELMORA_MOC_WRAPPER)
    set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${VELMORA_MOC_WRAPPER}")
  endif()
endfunction()

# External headers only: a project header here would rebuild everything when it changes.
set(VELMORA_PCH_CORE
  <algorithm> <chrono> <functional> <map> <memory> <optional> <stdexcept> <string> <variant> <vector>
  <QByteArray> <QDateTime> <QDebug> <QList> <QMap> <QObject> <QPointer> <QRegularExpression>
  <QString> <QStringList> <QTimer> <QUrl> <QVariant>
  <QNetworkAccessManager> <QNetworkReply>
  <QCoro/QCoroTask>
  <nlohmann/json.hpp>)
set(VELMORA_PCH_UI ${VELMORA_PCH_CORE}
  <QApplication> <QHBoxLayout> <QLabel> <QLineEdit> <QPainter> <QPushButton> <QScrollArea>
  <QToolButton> <QVBoxLayout> <QWidget>)

# velmora_tune_library(<target> [PCH <headers...> | REUSE_PCH <library>]): the lean moc, and
# precompiled headers of its own or those of a library it links.
function(velmora_tune_library target)
  cmake_parse_arguments(L "" "REUSE_PCH" "PCH" ${ARGN})
  # No <target>_EXPORTS macro (nothing reads it): a precompiled header is valid only where the
  # same macros are defined, and the tests reuse the libraries' ones.
  set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
  velmora_lean_moc(${target})
  if(VELMORA_PRECOMPILE_HEADERS AND L_PCH)
    target_precompile_headers(${target} PRIVATE ${L_PCH})
  elseif(VELMORA_PRECOMPILE_HEADERS AND L_REUSE_PCH)
    target_precompile_headers(${target} REUSE_FROM ${L_REUSE_PCH})
  endif()
endfunction()

# The library whose precompiled headers a test with these libraries reuses; empty for none.
function(velmora_pch_source out)
  set(from "")
  if(VELMORA_PRECOMPILE_HEADERS)
    if("velmora_app" IN_LIST ARGN OR "velmora_ui" IN_LIST ARGN OR "velmora_host" IN_LIST ARGN)
      set(from velmora_ui)
    elseif("velmora_core" IN_LIST ARGN)
      set(from velmora_core)
    endif()
    # The simulator's own tests do without: its precompiled headers were made with the Qt modules
    # it links privately (their *_LIB macros), which its tests do not all have.
  endif()
  set(${out} "${from}" PARENT_SCOPE)
endfunction()
