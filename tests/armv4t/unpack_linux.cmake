# Unpacks the kernel's source tarball into DIR, afresh: the three kernels are
# built from it side by side, each in a directory of its own (make O=).
#   -D TARBALL=FILE -D DIR=DIR -D STAMP=FILE
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
execute_process(COMMAND tar -xf "${TARBALL}" -C "${DIR}" RESULT_VARIABLE status TIMEOUT 300)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Could not unpack ${TARBALL}: ${status}")
endif()
file(GLOB makefiles "${DIR}/*/Makefile")
list(LENGTH makefiles count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${TARBALL} does not hold one kernel tree")
endif()
get_filename_component(source "${makefiles}" DIRECTORY)
file(WRITE "${STAMP}" "${source}\n")
