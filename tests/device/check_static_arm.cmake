# The device launcher must be an ARM program that needs no shared library. Built
# on the card runtime, it must also be stripped, at most 20 KB, for ARMv4T, and
# hold no static constructors, which nothing in that runtime would run.
set(CARD_SIZE_LIMIT 20480)

execute_process(COMMAND "${READELF}" --file-header --program-headers --section-headers
                        --dynamic --arch-specific --wide "${BINARY}"
  OUTPUT_VARIABLE elf RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not read ${BINARY}")
endif()
if(NOT elf MATCHES "Machine: +ARM")
  message(FATAL_ERROR "${BINARY} is not an ARM program:\n${elf}")
endif()
if(NOT elf MATCHES "Type: +EXEC")
  message(FATAL_ERROR "${BINARY} is not a plain executable:\n${elf}")
endif()
if(elf MATCHES "INTERP|NEEDED|DYNAMIC")
  message(FATAL_ERROR "${BINARY} is not statically linked:\n${elf}")
endif()
if(NOT CARD_RUNTIME)
  message(STATUS "${BINARY}: ARM, statically linked")
  return()
endif()

file(SIZE "${BINARY}" size)
if(size GREATER CARD_SIZE_LIMIT)
  message(FATAL_ERROR "${BINARY} is ${size} bytes, more than ${CARD_SIZE_LIMIT}")
endif()
if(elf MATCHES "\\.symtab")
  message(FATAL_ERROR "${BINARY} is not stripped:\n${elf}")
endif()
if(NOT elf MATCHES "Tag_CPU_arch: v4T\n")
  message(FATAL_ERROR "${BINARY} is not built for ARMv4T:\n${elf}")
endif()
if(elf MATCHES "\\.(init_array|ctors|preinit_array)")
  message(FATAL_ERROR "${BINARY} has static constructors, which nothing runs:\n${elf}")
endif()
message(STATUS "${BINARY}: ARM (ARMv4T), static, stripped, ${size} bytes")
