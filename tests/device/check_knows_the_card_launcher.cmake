# launcher-check, run on a game directory whose launcher.conf names the card
# binary, as the zip unpacks it, must say what the card's log would: the
# launcher starts nothing, for it is the launcher itself.
file(REMOVE_RECURSE "${WORK_DIR}")
set(game "${WORK_DIR}/game")
file(MAKE_DIRECTORY "${game}/Corvelane")
file(COPY_FILE "${LAUNCHER}" "${game}/launcher.gpe")
file(WRITE "${game}/launcher.conf" "launcher.gpe\n")

execute_process(COMMAND "${CHECK}" "${game}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
set(expected "${game}/launcher.gpe: error: Could not start /mnt/sd/game/launcher.gpe: it is this launcher itself.")
string(FIND "${out}" "${expected}" found)
if(NOT status EQUAL 1 OR found EQUAL -1)
  message(FATAL_ERROR "launcher-check said, with status ${status}:\n${out}${err}\nnot:\n${expected}")
endif()
message(STATUS "launcher-check knows ${LAUNCHER} for a launcher")
