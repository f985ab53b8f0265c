# The device launcher must be an ARM program that needs no shared library.
execute_process(COMMAND "${READELF}" --file-header --program-headers --dynamic --wide "${BINARY}"
  OUTPUT_VARIABLE elf RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not read ${BINARY}")
endif()
if(NOT elf MATCHES "Machine: +ARM")
  message(FATAL_ERROR "${BINARY} is not an ARM program:\n${elf}")
endif()
if(elf MATCHES "INTERP|NEEDED")
  message(FATAL_ERROR "${BINARY} is not statically linked:\n${elf}")
endif()
message(STATUS "${BINARY}: ARM, statically linked")
