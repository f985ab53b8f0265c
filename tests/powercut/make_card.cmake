# Makes a FAT32 card image with the card zip's contents in the game's directory,
# launcher.conf naming the game, the game beside it and its libraries in
# Corvelane/. Only mtools touch the image: no mount, no root.
#   -D STAGE=DIR (the zip's contents) -D GAME=FILE -D LIBRARIES="FILE;..."
#   -D GAME_DIR=PATH -D IMAGE=FILE -D IMAGE_KB=N -D WORK=DIR
cmake_minimum_required(VERSION 3.25)
set(ENV{MTOOLS_SKIP_CHECK} 1)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_QUIET TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}")
  endif()
endfunction()

file(REMOVE "${IMAGE}")
run(mkfs.vfat -C -F 32 -n CARD "${IMAGE}" ${IMAGE_KB})

set(path "")
string(REPLACE "/" ";" parts "${GAME_DIR}")
foreach(part IN LISTS parts)
  string(APPEND path "/${part}")
  run(mmd -i "${IMAGE}" "::${path}")
endforeach()

file(GLOB contents "${STAGE}/*")
run(mcopy -s -i "${IMAGE}" ${contents} "::${GAME_DIR}/")

get_filename_component(game_name "${GAME}" NAME)
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/launcher.conf" "${game_name}\n")
run(mcopy -o -i "${IMAGE}" "${WORK}/launcher.conf" "${GAME}" "::${GAME_DIR}/")
if(LIBRARIES)
  run(mcopy -i "${IMAGE}" ${LIBRARIES} "::${GAME_DIR}/Corvelane/")
endif()
