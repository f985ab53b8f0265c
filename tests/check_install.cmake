# The host install: the launcher and the packager's check, as built, in
# PREFIX/bin, and the card's files in PREFIX/share/launcher/card: launcher.conf
# as it stands in the sources, and the packager's text as the build made it,
# with the version; nothing else.
#   -D BUILD_DIR=DIR -D PREFIX=DIR -D LAUNCHER=FILE -D CHECK=FILE -D CARD_FILES=DIR
#   -D PACKAGER_TEXT=FILE
file(REMOVE_RECURSE "${PREFIX}")
# A DESTDIR of the caller's would put the install under it, outside the build.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DESTDIR
                        ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} failed (${status})")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
set(expected bin/launcher bin/launcher-check share/launcher/card/launcher-README.txt
    share/launcher/card/launcher.conf)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()

function(expect_same installed_file source)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${PREFIX}/${installed_file}" "${source}"
    RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${PREFIX}/${installed_file} is not ${source}")
  endif()
endfunction()
expect_same(bin/launcher "${LAUNCHER}")
expect_same(bin/launcher-check "${CHECK}")
expect_same(share/launcher/card/launcher.conf "${CARD_FILES}/launcher.conf")
expect_same(share/launcher/card/launcher-README.txt "${PACKAGER_TEXT}")

foreach(program launcher launcher-check)
  execute_process(COMMAND test -x "${PREFIX}/bin/${program}" RESULT_VARIABLE not_executable)
  if(NOT not_executable EQUAL 0)
    message(FATAL_ERROR "${PREFIX}/bin/${program} is not executable")
  endif()
endforeach()
message(STATUS "installed: ${installed}")
