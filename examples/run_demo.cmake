# Runs the launcher in the demo directory, then shows the log it left and what
# the stand-in device menu received.
execute_process(COMMAND "${LAUNCHER}"
  WORKING_DIRECTORY "${DEMO_DIR}"
  OUTPUT_VARIABLE menu_output
  RESULT_VARIABLE status)
file(READ "${DEMO_DIR}/demo_launcher.log" log)
message("launcher.conf: demo, in ${DEMO_DIR}\n")
message("--- demo_launcher.log ---\n${log}")
message("--- the device menu's report (the launcher's standard output) ---\n${menu_output}")
if(menu_output MATCHES "fds=0 1 2 [0-9]")
  message("(descriptors past 0 1 2 were open in the build tool that ran this demo, and passed on)\n")
endif()
message("launcher exit status: ${status}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the launcher did not reach the device menu")
endif()
