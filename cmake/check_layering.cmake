# cmake -DSOURCE_ROOT=<dir with src/> -DQT_HEADERS=<Qt's include root> -P check_layering.cmake
#
# Fails when an include breaks the layering:
#   src/core                               no feature, no ui, no app, host or simulator, no widget header
#   src/ui                                 no feature, no app, host or simulator
#   src/features/<f>/{domain,data,bloc}    no view (its own or another feature's), no ui, no app,
#                                          host or simulator, no widget header
# A widget header is any header of Qt's widget modules (read from QT_HEADERS, so a class
# added to them counts without touching this list) and the print dialogs.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_ROOT OR NOT IS_DIRECTORY "${SOURCE_ROOT}/src")
  message(FATAL_ERROR "check_layering: SOURCE_ROOT must name a folder holding src/ (got '${SOURCE_ROOT}')")
endif()
if(NOT QT_HEADERS OR NOT IS_DIRECTORY "${QT_HEADERS}/QtWidgets")
  message(FATAL_ERROR "check_layering: QT_HEADERS must name Qt's include root (got '${QT_HEADERS}')")
endif()

set(widget_modules QtWidgets QtSvgWidgets QtMultimediaWidgets QtOpenGLWidgets QtPdfWidgets QtCharts)
set(widget_headers QAbstractPrintDialog QPageSetupDialog QPrintDialog QPrintPreviewDialog QPrintPreviewWidget
  qabstractprintdialog.h qpagesetupdialog.h qprintdialog.h qprintpreviewdialog.h qprintpreviewwidget.h)
foreach(module IN LISTS widget_modules)
  if(IS_DIRECTORY "${QT_HEADERS}/${module}")
    file(GLOB names RELATIVE "${QT_HEADERS}/${module}" "${QT_HEADERS}/${module}/*")
    list(APPEND widget_headers ${names})
  endif()
endforeach()
# A few widget modules keep forwarding headers for classes that moved to Qt GUI (qaction.h, ...).
foreach(module QtCore QtGui)
  file(GLOB names RELATIVE "${QT_HEADERS}/${module}" "${QT_HEADERS}/${module}/*")
  list(REMOVE_ITEM widget_headers ${names})
endforeach()
list(REMOVE_DUPLICATES widget_headers)

set(violations "")
set(checked 0)

# check_files(<files> <forbid_widgets> <rule text> <forbidden prefixes...>)
# The prefix "view" stands for any include path with a view folder in it.
function(check_files files forbid_widgets rule)
  set(prefixes ${ARGN})
  set(found "")
  set(count 0)
  foreach(file IN LISTS files)
    math(EXPR count "${count} + 1")
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${file}")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(target "${CMAKE_MATCH_2}")
      set(bad "")
      foreach(prefix IN LISTS prefixes)
        if(prefix STREQUAL "view")
          if(target MATCHES "(^|/)view/")
            set(bad "a view")
          endif()
        else()
          string(FIND "${target}" "${prefix}" at)
          if(at EQUAL 0)
            set(bad "${prefix}")
          endif()
        endif()
      endforeach()
      if(NOT bad AND forbid_widgets)
        # <QLabel>, <QtWidgets/QLabel>, <qlabel.h>, <QtWidgets>: the last path part, or the module itself.
        get_filename_component(leaf "${target}" NAME)
        string(REGEX MATCH "^[A-Za-z]+" module "${target}")
        if(leaf IN_LIST widget_headers OR module IN_LIST widget_modules)
          set(bad "a widget header")
        endif()
      endif()
      if(bad)
        list(APPEND found "${shown}: includes ${target} (${rule} may not include ${bad})")
      endif()
    endforeach()
  endforeach()
  set(violations ${violations} ${found} PARENT_SCOPE)
  math(EXPR total "${checked} + ${count}")
  set(checked ${total} PARENT_SCOPE)
endfunction()

# The simulator is never part of the client.
set(project_prefixes "app/" "host/" "owner_sim/")

file(GLOB_RECURSE core_files "${SOURCE_ROOT}/src/core/*.h" "${SOURCE_ROOT}/src/core/*.cpp")
check_files("${core_files}" TRUE "core" "features/" "ui/" ${project_prefixes})

file(GLOB_RECURSE ui_files "${SOURCE_ROOT}/src/ui/*.h" "${SOURCE_ROOT}/src/ui/*.cpp")
check_files("${ui_files}" FALSE "ui" "features/" ${project_prefixes})

set(logic_files "")
foreach(part domain data bloc)
  file(GLOB_RECURSE part_files "${SOURCE_ROOT}/src/features/*/${part}/*.h" "${SOURCE_ROOT}/src/features/*/${part}/*.cpp")
  list(APPEND logic_files ${part_files})
endforeach()
check_files("${logic_files}" TRUE "feature logic" "view" "ui/" ${project_prefixes})

if(checked EQUAL 0)
  message(FATAL_ERROR "check_layering: no source files under ${SOURCE_ROOT}/src")
endif()
list(LENGTH violations nviolations)
if(nviolations GREATER 0)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "layering broken in ${nviolations} place(s):\n  ${text}\n"
    "The rules are in the architecture notes: core includes no feature and no ui; ui no feature; "
    "a feature's domain, data and bloc include no view and no widget header.")
endif()
message(STATUS "layering holds: ${checked} files checked")
