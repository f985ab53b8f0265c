# The launcher runs beside the program for the whole run: it is built from C++98
# sources with nothing that needs libstdc++, and linked by the C driver so that
# libstdc++ is never pulled in.
# Every source but the entry's is also built into the unit tests and the fuzzer.
set(LAUNCHER_PARTS
  ${CMAKE_SOURCE_DIR}/src/launch_settings.cpp
  ${CMAKE_SOURCE_DIR}/src/log_lines.cpp
  ${CMAKE_SOURCE_DIR}/src/held_signals.cpp
  ${CMAKE_SOURCE_DIR}/src/nesting.cpp
  ${CMAKE_SOURCE_DIR}/src/program_group.cpp
  ${CMAKE_SOURCE_DIR}/src/start_failure.cpp
  ${CMAKE_SOURCE_DIR}/src/shown_bytes.cpp
  ${CMAKE_SOURCE_DIR}/src/cut_short.cpp
  ${CMAKE_SOURCE_DIR}/src/program_interpreter.cpp
  ${CMAKE_SOURCE_DIR}/src/architecture.cpp
  ${CMAKE_SOURCE_DIR}/src/file_reads.cpp
  ${CMAKE_SOURCE_DIR}/src/system_calls.cpp)
set(LAUNCHER_SOURCES ${CMAKE_SOURCE_DIR}/src/launcher.cpp ${LAUNCHER_PARTS})
set(LAUNCHER_WARNINGS -pedantic-errors -Wall -Wextra -Werror)
set(LAUNCHER_NO_RUNTIME -fno-exceptions -fno-rtti)
# The project's version, named once in project(), for the sources that say it:
# the launcher's file carries it, and launcher-check prints it.
set(LAUNCHER_VERSION_DEFINITION "LAUNCHER_VERSION=\"${PROJECT_VERSION}\"")

# add_launcher(TARGET MENU_DIR [RUNTIME]) builds a launcher that returns to
# MENU_DIR/gp2xmenu; a card build links RUNTIME, by default card_runtime.
function(add_launcher target menu_dir)
  add_executable(${target} ${LAUNCHER_SOURCES})
  set_target_properties(${target} PROPERTIES
    CXX_STANDARD 98 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF
    LINKER_LANGUAGE C
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
  target_compile_options(${target} PRIVATE ${LAUNCHER_WARNINGS} ${LAUNCHER_NO_RUNTIME})
  target_compile_definitions(${target} PRIVATE "MENU_DIR=\"${menu_dir}\"" ${LAUNCHER_VERSION_DEFINITION})
  # The card build's own runtime, where the configuration has one.
  if(TARGET card_runtime)
    set(runtime card_runtime ${ARGN})
    list(GET runtime -1 runtime)
    target_link_libraries(${target} PRIVATE ${runtime})
  endif()
endfunction()
