execute_process(COMMAND "${READELF}" --dynamic --wide "${BINARY}"
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not read ${BINARY}")
endif()
if(dynamic MATCHES "libstdc\\+\\+|libgcc_s")
  message(FATAL_ERROR "${BINARY} needs the C++ runtime:\n${dynamic}")
endif()
message(STATUS "${BINARY} needs no C++ runtime")
