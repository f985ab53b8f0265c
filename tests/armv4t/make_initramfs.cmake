# Makes the emulated handheld's initramfs (cpio, newc): its init and the
# stand-in menu, both the project's own ARMv4T programs, and the directories
# they need. Nothing else: no shell, no C library (Debian's armel userland is
# ARMv5TE code, which this processor cannot run).
#   -D INIT=FILE -D MENU=FILE -D MENU_DIR=DIR -D CARD_MOUNT=DIR -D ROOT=DIR -D OUTPUT=FILE
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${ROOT}")
foreach(dir dev proc debug "${CARD_MOUNT}" "${MENU_DIR}")
  file(MAKE_DIRECTORY "${ROOT}/${dir}")
endforeach()
file(COPY_FILE "${INIT}" "${ROOT}/init")
file(COPY_FILE "${MENU}" "${ROOT}/${MENU_DIR}/gp2xmenu")
file(CHMOD "${ROOT}/init" "${ROOT}/${MENU_DIR}/gp2xmenu"
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(${CMAKE_CURRENT_LIST_DIR}/../pack_initramfs.cmake)
pack_initramfs("${ROOT}" "${OUTPUT}")
