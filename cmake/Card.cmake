# The zip for the memory card: the launcher under the name the device menu lists,
# a sample launcher.conf, an empty Corvelane/ for the program's libraries, and
# how to fill them. It is unpacked into the program's own directory.
install(PROGRAMS $<TARGET_FILE:launcher> DESTINATION . RENAME launcher.gpe)
install(FILES ${CMAKE_SOURCE_DIR}/examples/card/launcher.conf ${PACKAGER_TEXT} DESTINATION .)
install(DIRECTORY DESTINATION Corvelane)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "launcher-card")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(card_zip "${CMAKE_BINARY_DIR}/${CPACK_PACKAGE_FILE_NAME}.zip")
include(CPack)

# launcher-check, the packager's check of a game directory, runs on this PC:
# where the PC has its own C and C++ compilers on its PATH, the card workflow
# builds it in a host build of its own, after the zip, and puts it beside the
# zip. Its last step says where both are, or how to get the check.
set(pc_check "${CMAKE_BINARY_DIR}/launcher-check")
find_program(LAUNCHER_PC_C_COMPILER NAMES cc gcc clang NO_CMAKE_SYSTEM_PATH
  DOC "This PC's own C compiler, for launcher-check")
find_program(LAUNCHER_PC_CXX_COMPILER NAMES c++ g++ clang++ NO_CMAKE_SYSTEM_PATH
  DOC "This PC's own C++ compiler, for launcher-check")
if(LAUNCHER_PC_C_COMPILER AND LAUNCHER_PC_CXX_COMPILER)
  include(ExternalProject)
  set(pc_dir "${CMAKE_BINARY_DIR}/pc")
  ExternalProject_Add(pc_launcher_check
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${pc_dir}"
    CMAKE_ARGS
      -D CMAKE_BUILD_TYPE=MinSizeRel
      -D CMAKE_C_COMPILER=${LAUNCHER_PC_C_COMPILER}
      -D CMAKE_CXX_COMPILER=${LAUNCHER_PC_CXX_COMPILER}
    BUILD_COMMAND ${CMAKE_COMMAND} --build "${pc_dir}" --target launcher-check
    INSTALL_COMMAND ${CMAKE_COMMAND} -E copy "${pc_dir}/launcher-check" "${pc_check}"
    BUILD_ALWAYS ON
    EXCLUDE_FROM_ALL ON
    LOG_CONFIGURE ON LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON)
  set(pc_check_built "${pc_check}")
else()
  message(STATUS "launcher-check is not built: this PC has no C and C++ compilers of its own "
                 "on its PATH (Debian: apt-get install g++)")
  set(pc_check_built "")
endif()
add_custom_target(card_paths
  COMMAND ${CMAKE_COMMAND} -D ZIP=${card_zip} -D CHECK=${pc_check_built}
          -P ${CMAKE_SOURCE_DIR}/cmake/card_paths.cmake
  COMMENT "The card zip and launcher-check"
  VERBATIM USES_TERMINAL)
if(TARGET pc_launcher_check)
  add_dependencies(card_paths pc_launcher_check)
endif()
