# Builds TARGET in BUILD_DIR and succeeds only when the compiler refuses it for a header it
# cannot find (the layer may not see it), not for some other reason.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "${TARGET} compiled: a layer can see a header it must not use")
endif()
if(NOT "${out}${err}" MATCHES "No such file or directory")
  message(FATAL_ERROR "${TARGET} failed for another reason:\n${out}\n${err}")
endif()
message(STATUS "${TARGET} refused as it should be")
