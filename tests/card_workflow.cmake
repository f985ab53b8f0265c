# The card workflow as a packager runs it, in a copy of the sources, on a PATH
# that holds, by CASE:
#   both       this PC's compilers and the cross compiler: the zip and
#              launcher-check, both named at the end, each with the version;
#   no_pc      the cross compiler alone: the zip, and how to get the check;
#   no_cross   neither: one line that names the cross compiler's package.
#   -D CASE=... -D SOURCE_DIR=DIR -D WORK_DIR=DIR -D VERSION=V -D STRINGS=FILE
#   -D CTEST=FILE -D CPACK=FILE
set(cross_target arm-linux-gnueabi)
set(cross_cxx ${cross_target}-g++)
set(cross_package g++-${cross_target})
find_program(cross_compiler ${cross_cxx})
if(NOT cross_compiler AND NOT CASE STREQUAL "no_cross")
  message("skipped: ${cross_cxx} is not installed (apt-get install ${cross_package})")
  return()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
set(sources "${WORK_DIR}/src")
file(MAKE_DIRECTORY "${sources}")
file(COPY "${SOURCE_DIR}/CMakeLists.txt" "${SOURCE_DIR}/CMakePresets.json" "${SOURCE_DIR}/cmake"
          "${SOURCE_DIR}/src" "${SOURCE_DIR}/runtime" "${SOURCE_DIR}/check"
          "${SOURCE_DIR}/examples" DESTINATION "${sources}")

# A PATH of its own: CMake's commands and Ninja, and the cross compiler's.
set(path "$ENV{PATH}")
if(NOT CASE STREQUAL "both")
  set(path "${WORK_DIR}/bin")
  find_program(ninja ninja REQUIRED)
  set(tools "${CMAKE_COMMAND}" "${CTEST}" "${CPACK}" "${ninja}")
  if(CASE STREQUAL "no_pc")
    get_filename_component(cross_dir "${cross_compiler}" DIRECTORY)
    file(GLOB cross_tools "${cross_dir}/${cross_target}-*")
    list(APPEND tools ${cross_tools})
  endif()
  file(MAKE_DIRECTORY "${path}")
  foreach(tool IN LISTS tools)
    get_filename_component(name "${tool}" NAME)
    file(CREATE_LINK "${tool}" "${path}/${name}" SYMBOLIC)
  endforeach()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX "PATH=${path}"
                        ${CMAKE_COMMAND} --workflow --preset card
  WORKING_DIRECTORY "${sources}"
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)

function(fail why)
  message("The card workflow, with status ${status}, said:\n${out}")
  message(FATAL_ERROR "${why}")
endfunction()
# The output's last lines: the arguments, joined.
function(expect_end)
  string(CONCAT lines ${ARGV})
  string(LENGTH "${lines}" length)
  string(LENGTH "${out}" out_length)
  math(EXPR from "${out_length} - ${length}")
  if(from LESS 0)
    fail("It does not end with:\n${lines}")
  endif()
  string(SUBSTRING "${out}" ${from} -1 end)
  if(NOT end STREQUAL lines)
    fail("It does not end with:\n${lines}")
  endif()
endfunction()

set(build "${sources}/build/card")
set(zip "${build}/launcher-card.zip")
set(check "${build}/launcher-check")
set(zip_lines "The card zip, to unpack into the game's directory on the card:\n  ${zip}\n")
if(CASE STREQUAL "no_cross")
  if(status EQUAL 0)
    fail("It did not stop without a cross compiler.")
  endif()
  string(FIND "${out}" "\n  ${cross_cxx} is missing: apt-get install ${cross_package}\n" said)
  if(said EQUAL -1)
    fail("No line names the cross compiler's package.")
  endif()
  string(REGEX MATCHALL "CMake Error" errors "${out}")
  list(LENGTH errors error_count)
  if(NOT error_count EQUAL 1)
    fail("It says more than the one line: CMake's own words follow it.")
  endif()
  message(STATUS "without a cross compiler, the card workflow names its package")
  return()
endif()

if(NOT status EQUAL 0 OR NOT EXISTS "${zip}")
  fail("It made no card zip.")
endif()
set(unpacked "${WORK_DIR}/unpacked")
file(MAKE_DIRECTORY "${unpacked}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${zip}" WORKING_DIRECTORY "${unpacked}")
execute_process(COMMAND "${STRINGS}" "${unpacked}/launcher.gpe" OUTPUT_VARIABLE strings)
if(NOT strings MATCHES "(^|\n)launcher version ${VERSION}\n")
  fail("strings launcher.gpe finds no \"launcher version ${VERSION}\".")
endif()
file(STRINGS "${unpacked}/launcher-README.txt" version_line REGEX "^Version ${VERSION}\\.")
if(NOT version_line)
  fail("launcher-README.txt in the zip does not say \"Version ${VERSION}.\"")
endif()

if(CASE STREQUAL "no_pc")
  expect_end("${zip_lines}launcher-check was not built: it needs this PC's own C and C++ "
             "compilers.\n  Install them (Debian: apt-get install g++), then run the card "
             "workflow again.\n")
  if(EXISTS "${check}")
    fail("It left a launcher-check without a compiler to build it.")
  endif()
  message(STATUS "without this PC's compilers, the card workflow makes the zip and says how to get the check")
  return()
endif()

expect_end("${zip_lines}launcher-check, to check the game's directory on this PC before it goes "
           "to the card:\n  ${check} mygame/\n")
execute_process(COMMAND "${check}" --version OUTPUT_VARIABLE version RESULT_VARIABLE version_status)
if(NOT version_status EQUAL 0 OR NOT version STREQUAL "launcher-check (launcher) ${VERSION}\n")
  fail("${check} --version said, with status ${version_status}: ${version}")
endif()
message(STATUS "the card workflow makes the zip and launcher-check, and names both at its end")
