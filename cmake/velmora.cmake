# velmora_add_test(<name> SOURCES <files...> [LIBS <targets...>] LABELS <kind> <area> [ENV <VAR=value...>]
#                  [WRAPPER <command...>] [ALSO_UTC])
#   the wrapper runs the test executable (for example on a private bus); ALSO_UTC registers the
#   test a second time, as <name>_utc, on a machine clock set to UTC
# Every test is one CTest entry; every test runs on the offscreen platform with its own HOME
# and XDG folders so that nothing reads or writes the user's files.
#
# Every test runs in the owners' time zone (VELMORA_TEST_TZ), not the build machine's: the
# machines here keep UTC, where local time and UTC are the same and a time shown in the wrong
# one of the two cannot be told apart.
#
# The tests of one folder build into one executable (VELMORA_GROUP_TESTS, default on): compiling
# a test is mostly parsing the Qt and project headers it shares with its neighbours, so the
# folder's tests are compiled a few to a source, each in a namespace of its own (their
# file-local helpers may share names), and the CTest entry runs the executable with the test's
# name. A test with more than one source, its own main, or declarations that must stay at global
# scope (Q_DECLARE_METATYPE, explicit specialisations) keeps an executable of its own. The name
# stays a target (an object library that is never built) so that target_compile_definitions,
# target_include_directories and add_dependencies after velmora_add_test keep working; the group
# applies them to that test alone.
option(VELMORA_GROUP_TESTS "Build the tests of one folder into one executable" ON)
set(VELMORA_TEST_BATCH_SIZE 5 CACHE STRING "Tests compiled together in one source of a group")
set(VELMORA_TEST_TZ "Asia/Tehran" CACHE STRING "The time zone (TZ) the tests run in")

# A build under AddressSanitizer and UndefinedBehaviorSanitizer (the asan preset) runs every test
# with each report fatal: a bad access or undefined behaviour stops the test where it happens, and
# a leak found at its exit fails it. Suppressed are only leaks that lie wholly inside system
# libraries, each with its reason (tests/sanitizers/lsan.supp). The sanitizers make a test several
# times slower, so its hang guard (TIMEOUT) is that much longer; no verdict is. The sanitizer's
# allocator keeps freed memory rather than giving it back to the system every few seconds: it gave
# it back from whatever thread freed next, the window's included, and a test that measures how
# long the window is held measured the sanitizer's page returns (over 100 ms after a large answer).
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
  set(VELMORA_SANITIZED ON)
  set(VELMORA_TEST_TIMEOUT_SCALE 4)
  set(velmora_supp "${PROJECT_SOURCE_DIR}/tests/sanitizers")
  set(VELMORA_SANITIZER_ENV
    "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:allocator_release_to_os_interval_ms=-1"
    "LSAN_OPTIONS=suppressions=${velmora_supp}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
    # Qt Test's own watchdog (5 minutes a test function) is a hang guard as TIMEOUT is.
    "QTEST_FUNCTION_TIMEOUT=1200000")
else()
  set(VELMORA_SANITIZED OFF)
  set(VELMORA_TEST_TIMEOUT_SCALE 1)
  set(VELMORA_SANITIZER_ENV "")
endif()

function(velmora_add_test name)
  cmake_parse_arguments(T "ALSO_UTC" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV;WRAPPER" ${ARGN})
  # The program's modules load from beside the executable, as in an installed program.
  velmora_modules_beside()
  list(LENGTH T_LABELS nlabels)
  if(NOT nlabels EQUAL 2)
    message(FATAL_ERROR "test ${name}: LABELS takes exactly a kind and an area")
  endif()
  # A test whose source is not written yet (someone else's work in progress) is skipped
  # on a developer's machine; in CI a missing source is an error.
  set(cpp_sources "")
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
    if(src MATCHES "\\.cpp$")
      list(APPEND cpp_sources "${src}")
    endif()
  endforeach()

  set(grouped OFF)
  list(LENGTH cpp_sources ncpp)
  if(VELMORA_GROUP_TESTS AND ncpp EQUAL 1)
    file(STRINGS "${cpp_sources}" blockers REGEX "Q_DECLARE_METATYPE|^template ?<>|^int main|QTEST_APPLESS_MAIN")
    if(NOT blockers)
      set(grouped ON)
    endif()
  endif()

  if(grouped)
    _velmora_test_group_name(group)
    set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/velmora_group_placeholder.cpp")
    if(NOT EXISTS "${placeholder}")
      file(WRITE "${placeholder}" "")
    endif()
    add_library(${name} OBJECT EXCLUDE_FROM_ALL "${placeholder}")
    set_target_properties(${name} PROPERTIES VELMORA_GROUP_SOURCE "${cpp_sources}" VELMORA_GROUP_LIBS "${T_LIBS}")
    set_property(DIRECTORY APPEND PROPERTY VELMORA_GROUP_MEMBERS ${name})
    get_property(scheduled DIRECTORY PROPERTY VELMORA_GROUP_SCHEDULED)
    if(NOT scheduled)
      set_property(DIRECTORY PROPERTY VELMORA_GROUP_SCHEDULED ON)
      cmake_language(DEFER CALL _velmora_finish_test_group)
    endif()
    set(command $<TARGET_FILE:${group}> ${name})
  else()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    target_compile_definitions(${name} PRIVATE VELMORA_SCREENS_DIR="${CMAKE_BINARY_DIR}/screens")
    velmora_lean_moc(${name})
    # Shared test helpers live under tests/support.
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    set(command $<TARGET_FILE:${name}>)
    # The folder's grouped executable names it, so that asking it for this test says where it is.
    set_property(DIRECTORY APPEND PROPERTY VELMORA_OWN_EXECUTABLES ${name})
  endif()

  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${VELMORA_TEST_TIMEOUT_SCALE}")
  set(entries "${name}|${VELMORA_TEST_TZ}")
  if(T_ALSO_UTC)
    list(APPEND entries "${name}_utc|UTC")
  endif()
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 test_name)
    list(GET entry 1 zone)
    add_test(NAME ${test_name} COMMAND ${T_WRAPPER} ${command})
    set(home "${CMAKE_BINARY_DIR}/test-home/${test_name}")
    set_tests_properties(${test_name} PROPERTIES
      LABELS "${T_LABELS}"
      TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=${zone};HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/run;QT_LOGGING_RULES=qt.qpa.*=false;${T_ENV}")
    if(VELMORA_SANITIZER_ENV)
      set_property(TEST ${test_name} APPEND PROPERTY ENVIRONMENT ${VELMORA_SANITIZER_ENV})
    endif()
    file(MAKE_DIRECTORY "${home}/run")
  endforeach()
endfunction()

function(_velmora_test_group_name out)
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(MAKE_C_IDENTIFIER "${rel}" id)
  set(${out} "velmora_${id}" PARENT_SCOPE)
endfunction()

# One `#define` per compile definition of a test ("NAME=value" or "NAME").
function(_velmora_defines_text defs out)
  set(text "")
  set(undefs "")
  foreach(def IN LISTS defs)
    if(def MATCHES "^VELMORA_SCREENS_DIR=")
      continue() # every test has it
    endif()
    if(def MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.*)$")
      string(APPEND text "#define ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}\n")
      string(APPEND undefs "#undef ${CMAKE_MATCH_1}\n")
    elseif(def MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      string(APPEND text "#define ${def} 1\n")
      string(APPEND undefs "#undef ${def}\n")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
  set(${out}_undefs "${undefs}" PARENT_SCOPE)
endfunction()

# Runs at the end of a test folder's list: writes the group's sources and its executable.
function(_velmora_finish_test_group)
  get_property(members DIRECTORY PROPERTY VELMORA_GROUP_MEMBERS)
  if(NOT members)
    return()
  endif()
  _velmora_test_group_name(group)
  set(gen "${CMAKE_CURRENT_BINARY_DIR}/${group}_sources")
  set(moc_executable "${VELMORA_REAL_MOC}")
  if(NOT moc_executable)
    get_target_property(moc_executable Qt6::moc IMPORTED_LOCATION)
  endif()

  set(prologue "// Generated: the tests of ${CMAKE_CURRENT_SOURCE_DIR}, each in a namespace of its own.\n#include <QtTest/qtest.h>\n#include \"support/test_group.h\"\n#undef QTEST_MAIN_WRAPPER\n#define QTEST_MAIN_WRAPPER(TestObject, ...) \\\n    static int velmora_group_run(int argc, char *argv[]) \\\n    { \\\n        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \\\n        __VA_ARGS__ \\\n        TestObject tc; \\\n        QTEST_SET_MAIN_SOURCE_PATH \\\n        return QTest::qExec(&tc, argc, argv); \\\n    } \\\n    static const bool velmora_group_registered = ::velmora_test_group::add(VELMORA_GROUP_TEST_NAME, &velmora_group_run);\n")

  # Q_INIT_RESOURCE declares the resource's function where it is used: inside a test's
  # namespace it would name a function nobody defines, so the group declares them globally.
  set(resources "")
  foreach(member IN LISTS members)
    get_target_property(src ${member} VELMORA_GROUP_SOURCE)
    file(STRINGS "${src}" init_lines REGEX "Q_INIT_RESOURCE\\(")
    foreach(line IN LISTS init_lines)
      if(line MATCHES "Q_INIT_RESOURCE\\(([A-Za-z0-9_]+)\\)")
        list(APPEND resources "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endforeach()
  if(resources)
    list(REMOVE_DUPLICATES resources)
    foreach(resource IN LISTS resources)
      string(APPEND prologue "int qInitResources_${resource}();\n")
    endforeach()
    string(APPEND prologue "#undef Q_INIT_RESOURCE\n#define Q_INIT_RESOURCE(name) ::qInitResources_##name()\n")
  endif()

  set(libs "")
  set(includes "")
  set(deps "")
  set(mocs "")
  set(sources "")
  set(content "${prologue}")
  set(in_batch 0)
  set(batch 0)
  list(LENGTH members nmembers)
  set(index 0)
  foreach(member IN LISTS members)
    math(EXPR index "${index} + 1")
    get_target_property(src ${member} VELMORA_GROUP_SOURCE)
    get_target_property(member_libs ${member} VELMORA_GROUP_LIBS)
    if(member_libs)
      list(APPEND libs ${member_libs})
    endif()
    get_target_property(member_includes ${member} INCLUDE_DIRECTORIES)
    if(member_includes)
      list(APPEND includes ${member_includes})
    endif()
    get_target_property(member_deps ${member} MANUALLY_ADDED_DEPENDENCIES)
    if(member_deps)
      list(APPEND deps ${member_deps})
    endif()
    get_target_property(member_defs ${member} COMPILE_DEFINITIONS)
    if(NOT member_defs)
      set(member_defs "")
    endif()
    _velmora_defines_text("${member_defs}" defines)

    # The test's includes come first, at global scope, so that inside its namespace they are
    # already seen; only the test's own code and its moc output land in the namespace.
    file(STRINGS "${src}" include_lines REGEX "^#include ")
    # Read at configure time: a test that gains an include configures again, or its group
    # would compile without it.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${src}")
    list(FILTER include_lines EXCLUDE REGEX "\\.moc\"")
    list(JOIN include_lines "\n" hoisted)
    get_filename_component(base "${src}" NAME_WE)
    add_custom_command(OUTPUT "${gen}/${base}.moc"
      COMMAND "${moc_executable}" "-I${PROJECT_SOURCE_DIR}/src" "-I${PROJECT_SOURCE_DIR}/tests"
              "${src}" -o "${gen}/${base}.moc"
      DEPENDS "${src}" "${moc_executable}"
      COMMENT "moc ${base}.cpp"
      VERBATIM)
    list(APPEND mocs "${gen}/${base}.moc")
    string(MAKE_C_IDENTIFIER "${member}" ns)
    string(APPEND content "\n${hoisted}\n#define VELMORA_GROUP_TEST_NAME \"${member}\"\n${defines}namespace velmora_group_${ns} {\n#include \"${src}\"\n} // namespace velmora_group_${ns}\n${defines_undefs}#undef VELMORA_GROUP_TEST_NAME\n")

    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL VELMORA_TEST_BATCH_SIZE OR index EQUAL nmembers)
      set(file "${gen}/${group}_${batch}.cpp")
      file(GENERATE OUTPUT "${file}" CONTENT "${content}")
      list(APPEND sources "${file}")
      set(content "${prologue}")
      set(in_batch 0)
      math(EXPR batch "${batch} + 1")
    endif()
  endforeach()

  # The folder's tests that have an executable of their own, with its path.
  get_property(own DIRECTORY PROPERTY VELMORA_OWN_EXECUTABLES)
  set(elsewhere "// Generated: the tests of ${CMAKE_CURRENT_SOURCE_DIR} that are not in this executable.\n#include \"support/test_group.h\"\n")
  foreach(name IN LISTS own)
    string(MAKE_C_IDENTIFIER "${name}" id)
    string(APPEND elsewhere "static const bool velmora_elsewhere_${id} = ::velmora_test_group::addElsewhere(\"${name}\", \"$<TARGET_FILE:${name}>\");\n")
  endforeach()
  file(GENERATE OUTPUT "${gen}/${group}_elsewhere.cpp" CONTENT "${elsewhere}")
  list(APPEND sources "${gen}/${group}_elsewhere.cpp")

  list(REMOVE_DUPLICATES libs)
  list(REMOVE_DUPLICATES includes)
  add_executable(${group} ${sources} ${mocs} "${PROJECT_SOURCE_DIR}/tests/support/test_group_main.cpp")
  set_target_properties(${group} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  target_link_libraries(${group} PRIVATE Qt6::Test ${libs})
  target_compile_definitions(${group} PRIVATE VELMORA_SCREENS_DIR="${CMAKE_BINARY_DIR}/screens")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Each test is included into a group source: see velmora_no_batch_linkage_warning.
    target_compile_options(${group} PRIVATE -Wno-subobject-linkage)
  endif()
  target_include_directories(${group} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}" "${gen}" ${includes})
  if(deps)
    add_dependencies(${group} ${deps})
  endif()
endfunction()
