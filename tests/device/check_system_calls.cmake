# Runs the end-to-end suite with the card launcher under the emulator's system
# call trace (one file per launcher process), then holds the calls traced
# against the list in the runtime's ARM header: no call outside the list, and
# every listed call made in some run. The suite's own verdicts are the
# e2e_under_emulation test's; here only the calls count.
file(REMOVE_RECURSE "${TRACE_DIR}")
file(MAKE_DIRECTORY "${TRACE_DIR}")

file(READ "${E2E_SETTINGS}" settings)
string(REGEX REPLACE "LAUNCHER_RUNNER=[^\n]*" "LAUNCHER_RUNNER=${RUNNER} -d strace -D ${TRACE_DIR}/%d.log"
       settings "${settings}")
set(traced_settings "${TRACE_DIR}/e2e_settings.txt")
file(WRITE "${traced_settings}" "${settings}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "E2E_SETTINGS=${traced_settings}" "${E2E_TEST}"
                        --gtest_brief=1
  RESULT_VARIABLE suite OUTPUT_FILE "${TRACE_DIR}/suite.txt" ERROR_FILE "${TRACE_DIR}/suite.txt")
if(NOT suite EQUAL 0)
  message(STATUS "Some end-to-end tests failed under the trace; see ${TRACE_DIR}/suite.txt")
endif()

file(STRINGS "${CALL_LIST}" listed REGEX "^#define SYS_[a-z0-9_]+ [0-9]+$")
list(TRANSFORM listed REPLACE "^#define SYS_([a-z0-9_]+) .*" "\\1")
if(NOT listed)
  message(FATAL_ERROR "no system calls listed in ${CALL_LIST}")
endif()

# Each traced call starts with the process id and the call's name; the lines of
# a parent and its child may run into each other in their shared file.
file(GLOB traces "${TRACE_DIR}/*.log")
set(made "")
foreach(trace IN LISTS traces)
  file(READ "${trace}" text)
  string(REGEX MATCHALL "[0-9]+ [a-z_][a-z0-9_]*\\(" calls "${text}")
  list(TRANSFORM calls REPLACE "^[0-9]+ ([a-z0-9_]+)\\($" "\\1")
  string(REGEX MATCHALL "Unknown syscall [0-9]+" unknown "${text}")
  list(APPEND made ${calls} ${unknown})
endforeach()
list(REMOVE_DUPLICATES made)
list(LENGTH traces runs)
if(runs EQUAL 0)
  message(FATAL_ERROR "no launcher run was traced; see ${TRACE_DIR}/suite.txt")
endif()

set(unlisted ${made})
list(REMOVE_ITEM unlisted ${listed})
set(unmade ${listed})
list(REMOVE_ITEM unmade ${made})
if(unlisted)
  message(FATAL_ERROR "calls made but not listed in ${CALL_LIST}: ${unlisted}")
endif()
if(unmade)
  message(FATAL_ERROR "calls listed in ${CALL_LIST} but made in no run: ${unmade}")
endif()
list(SORT made)
message(STATUS "${runs} launcher runs made only the listed calls, and all of them: ${made}")
