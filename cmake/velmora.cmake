# velmora_add_test(<name> SOURCES <files...> [LIBS <targets...>] LABELS <kind> <area> [ENV <VAR=value...>]
#                  [WRAPPER <command...>])   the wrapper runs the test executable (for example on a private bus)
# One Qt Test executable is one CTest entry; every test runs on the offscreen platform
# with its own HOME and XDG folders so that nothing reads or writes the user's files.
function(velmora_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV;WRAPPER" ${ARGN})
  list(LENGTH T_LABELS nlabels)
  if(NOT nlabels EQUAL 2)
    message(FATAL_ERROR "test ${name}: LABELS takes exactly a kind and an area")
  endif()
  # A test whose source is not written yet (someone else's work in progress) is skipped
  # on a developer's machine; in CI a missing source is an error.
  foreach(src IN LISTS T_SOURCES)
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${CMAKE_CURRENT_SOURCE_DIR}/${src}")
    endif()
    if(NOT EXISTS "${src}")
      if(DEFINED ENV{CI})
        message(FATAL_ERROR "test ${name}: missing source ${src}")
      endif()
      message(WARNING "test ${name} skipped: missing source ${src}")
      # Still a target, so target_* calls that follow keep working; not a test.
      file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${name}_pending.cpp" "int main() { return 0; }\n")
      add_executable(${name} "${CMAKE_CURRENT_BINARY_DIR}/${name}_pending.cpp")
      return()
    endif()
  endforeach()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  velmora_lean_moc(${name})
  # Shared test helpers live under tests/support.
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  add_test(NAME ${name} COMMAND ${T_WRAPPER} $<TARGET_FILE:${name}>)
  set(home "${CMAKE_BINARY_DIR}/test-home/${name}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/run;QT_LOGGING_RULES=qt.qpa.*=false;${T_ENV}")
  file(MAKE_DIRECTORY "${home}/run")
endfunction()
