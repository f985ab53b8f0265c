# The zip for the memory card: the launcher under the name the device menu lists,
# a sample launcher.conf, an empty Corvelane/ for the program's libraries, and
# how to fill them. It is unpacked into the program's own directory.
install(PROGRAMS $<TARGET_FILE:launcher> DESTINATION . RENAME launcher.gpe)
install(FILES ${CMAKE_SOURCE_DIR}/examples/card/launcher.conf
              ${CMAKE_SOURCE_DIR}/examples/card/launcher-README.txt DESTINATION .)
install(DIRECTORY DESTINATION Corvelane)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "launcher-card")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
