# Lays out the program folder afresh: cmake -DBUILD_TREE=... -DPROGRAM_FOLDER=... -P this file.
file(REMOVE_RECURSE "${PROGRAM_FOLDER}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_TREE}" --prefix "${PROGRAM_FOLDER}" --strip
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
