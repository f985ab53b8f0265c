# Makes the emulated handheld's initramfs (cpio, newc) from the fetched kernel
# and busybox, the init script, the stand-in menu and the cross compiler's C
# library. Without the fetched parts it makes nothing, and the tests say how to
# fetch them.
#   -D PARTS=DIR -D INIT=FILE -D MENU=FILE -D MENU_DIR=DIR -D C_LIBRARY="FILE;..."
#   -D MODULES="NAME;..." -D ROOT=DIR -D OUTPUT=FILE
cmake_minimum_required(VERSION 3.25)
file(GLOB module_trees "${PARTS}/kernel/lib/modules/*/kernel")
set(busybox "${PARTS}/busybox/bin/busybox")
if(NOT module_trees OR NOT EXISTS "${busybox}")
  file(REMOVE "${OUTPUT}")
  message(WARNING "The kernel and busybox are not fetched into ${PARTS}: no initramfs made.")
  return()
endif()

# Adds the module NAME after the modules it depends on, as its own .modinfo
# section names them (the package carries no modules.dep: depmod makes it on
# installation).
function(add_module name)
  if(name IN_LIST loaded)
    return()
  endif()
  file(GLOB_RECURSE found "${module_trees}/${name}.ko")
  if(NOT found)
    message(FATAL_ERROR "No module ${name}.ko under ${module_trees}")
  endif()
  file(STRINGS "${found}" depends REGEX "^depends=")
  string(REPLACE "depends=" "" depends "${depends}")
  string(REPLACE "," ";" depends "${depends}")
  foreach(dependency IN LISTS depends)
    add_module("${dependency}")
  endforeach()
  file(COPY_FILE "${found}" "${ROOT}/lib/modules/${name}.ko")
  list(APPEND loaded "${name}")
  set(loaded "${loaded}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${ROOT}")
foreach(dir bin dev proc sys lib/modules tmp "${MENU_DIR}")
  file(MAKE_DIRECTORY "${ROOT}/${dir}")
endforeach()
file(COPY_FILE "${busybox}" "${ROOT}/bin/busybox")
file(COPY_FILE "${INIT}" "${ROOT}/init")
file(COPY_FILE "${MENU}" "${ROOT}/${MENU_DIR}/gp2xmenu")
foreach(library IN LISTS C_LIBRARY)
  file(REAL_PATH "${library}" real)
  get_filename_component(name "${library}" NAME)
  file(COPY_FILE "${real}" "${ROOT}/lib/${name}")
endforeach()
file(CHMOD "${ROOT}/init" "${ROOT}/bin/busybox" "${ROOT}/${MENU_DIR}/gp2xmenu"
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(loaded "")
foreach(module IN LISTS MODULES)
  add_module("${module}")
endforeach()
string(REPLACE ";" "\n" order "${loaded}")
file(WRITE "${ROOT}/lib/modules/load-order" "${order}\n")

include(${CMAKE_CURRENT_LIST_DIR}/../pack_initramfs.cmake)
pack_initramfs("${ROOT}" "${OUTPUT}")
