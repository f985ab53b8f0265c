# The emulated handheld's own programs: freestanding ARMv4T programs on the
# card's runtime, as the launcher is built. The ARMv4T system test builds its
# init, its menu and its games from here, and the power-cut test the games that
# both boot.
#   add_guest_program(TARGET SOURCE DIRECTORY): SOURCE.c of this directory,
#   built as TARGET, with SOURCE as its file name in DIRECTORY.
if(NOT TARGET handheld_guest_calls)
  # The calls that only the guest's programs make, and their report of a process.
  add_library(handheld_guest_calls OBJECT ${CMAKE_CURRENT_LIST_DIR}/calls.c
    ${CMAKE_CURRENT_LIST_DIR}/report.c)
  target_link_libraries(handheld_guest_calls PRIVATE card_runtime)
  target_include_directories(handheld_guest_calls PUBLIC ${CMAKE_SOURCE_DIR})
  set_target_properties(handheld_guest_calls PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
  target_compile_options(handheld_guest_calls PRIVATE -Wall -Wextra -Werror)
endif()

function(add_guest_program target source directory)
  add_executable(${target} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${source}.c)
  target_link_libraries(${target} PRIVATE handheld_guest_calls card_runtime)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${source}
    RUNTIME_OUTPUT_DIRECTORY ${directory} C_STANDARD 99 C_EXTENSIONS ON)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
