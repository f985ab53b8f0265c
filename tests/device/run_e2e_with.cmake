# Runs the end-to-end suite against other launchers than the host build was
# configured with: LAUNCHER and PRODUCTION_LAUNCHER replace those of the
# settings file, in a copy kept in RUN_DIR. LEAVE_OUT names tests not to run.
file(REMOVE_RECURSE "${RUN_DIR}")
file(MAKE_DIRECTORY "${RUN_DIR}")
file(READ "${E2E_SETTINGS}" settings)
string(REGEX REPLACE "(^|\n)LAUNCHER=[^\n]*" "\\1LAUNCHER=${LAUNCHER}" settings "${settings}")
string(REGEX REPLACE "PRODUCTION_LAUNCHER=[^\n]*" "PRODUCTION_LAUNCHER=${PRODUCTION_LAUNCHER}"
       settings "${settings}")
file(WRITE "${RUN_DIR}/e2e_settings.txt" "${settings}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "E2E_SETTINGS=${RUN_DIR}/e2e_settings.txt"
                        "${E2E_TEST}" --gtest_brief=1 --gtest_filter=-${LEAVE_OUT}
  RESULT_VARIABLE suite)
if(NOT suite EQUAL 0)
  message(FATAL_ERROR "the end-to-end suite failed against ${LAUNCHER}")
endif()
