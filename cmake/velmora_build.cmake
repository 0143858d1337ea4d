# How the project is compiled and linked, tuned for build time. Measured on a cold Debug build:
# every test executable linking its own copy of the static libraries, and moc expanding every
# external header it can reach, each cost as much as a fifth of the build; compiling the sources
# is the rest. Precompiled headers were tried and dropped: with debug information the shared
# header is about 200 MB, and loading it cost more system time per source than it saved.
#
#   VELMORA_SHARED_LIBS   the project's libraries as shared libraries (default: on, except in
#                         release builds, where the program links them statically)
#   VELMORA_UNITY_BUILD   compile the sources of a target in batches of ten (default: on); most
#                         of a source's compile time is parsing the Qt headers it shares with
#                         its neighbours, so a batch costs about a third of its ten sources apart.
#                         File-local helpers must therefore have names of their own within a
#                         target: two sources' anonymous-namespace `text()` collide in a batch.
# lld links when it is installed, ccache compiles when it is present, and moc runs without the
# external include folders (VELMORA_LEAN_MOC).

if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel|RelWithDebInfo)$")
  set(velmora_shared_default OFF)
else()
  set(velmora_shared_default ON)
endif()
option(VELMORA_SHARED_LIBS "Build the project's libraries as shared libraries" ${velmora_shared_default})
if(VELMORA_SHARED_LIBS)
  set(VELMORA_LIBRARY_TYPE SHARED)
else()
  set(VELMORA_LIBRARY_TYPE STATIC)
endif()

# GCC's -Wsubobject-linkage is for headers: a type with internal linkage used inside a type that a
# header declares. It tells a header from a source by "not the file being compiled", so in a batch
# (a unity source, a test group) every source counts as a header, and its own file-local types,
# its lambdas' closures and its coroutines' frames are reported. Each source compiled alone gives
# none, which is the case the warning is meant for.
macro(velmora_no_batch_linkage_warning)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-subobject-linkage)
  endif()
endmacro()

option(VELMORA_UNITY_BUILD "Compile each target's sources in batches" ON)
if(VELMORA_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 10)
  velmora_no_batch_linkage_warning()
endif()

# lld links a test in a fraction of the time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" VELMORA_HAVE_LLD)
if(VELMORA_HAVE_LLD)
  add_link_options("-fuse-ld=lld")
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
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

# velmora_unity_guard(<target>): a source with a namespace-scope `using namespace` would hand
# that namespace's names to every source after it in its batch; such a source compiles alone.
function(velmora_unity_guard target)
  if(NOT VELMORA_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${source_dir}/${src}")
    endif()
    file(STRINGS "${src}" directives REGEX "^using namespace ")
    if(directives)
      set_source_files_properties("${src}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
