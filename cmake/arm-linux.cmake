# Cross compiling for the ARM Linux handheld. The compiler is found by its prefix:
# Debian's g++-arm-linux-gnueabi by default, or a device SDK's, for example
#   -D LAUNCHER_CROSS_PREFIX=/opt/sdk/bin/arm-linux- -D LAUNCHER_SYSROOT=/opt/sdk/sysroot
# Programs are linked statically (the device's C library may not be the one built
# against), optimised for size and stripped.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(LAUNCHER_CROSS_PREFIX "arm-linux-gnueabi-" CACHE STRING "Prefix of the ARM cross compiler's commands")
set(LAUNCHER_SYSROOT "" CACHE PATH "The cross compiler's sysroot, where it needs one named")
# Compiler checks run in projects of their own that must see the same choice.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LAUNCHER_CROSS_PREFIX LAUNCHER_SYSROOT)

set(CMAKE_C_COMPILER "${LAUNCHER_CROSS_PREFIX}gcc")
set(CMAKE_CXX_COMPILER "${LAUNCHER_CROSS_PREFIX}g++")
# A compiler that is not there would stop the configure in CMake's own words
# ("is not a full path"), which name no package.
set(debian_cross_prefix "arm-linux-gnueabi-")
foreach(compiler IN ITEMS "${CMAKE_CXX_COMPILER}" "${CMAKE_C_COMPILER}")
  unset(found_compiler)
  find_program(found_compiler NAMES "${compiler}" NO_CACHE)
  if(NOT found_compiler AND LAUNCHER_CROSS_PREFIX STREQUAL debian_cross_prefix)
    message(FATAL_ERROR "${compiler} is missing: apt-get install g++-arm-linux-gnueabi")
  elseif(NOT found_compiler)
    message(FATAL_ERROR "${compiler} is missing: LAUNCHER_CROSS_PREFIX names no compiler")
  endif()
endforeach()
if(LAUNCHER_SYSROOT)
  set(CMAKE_SYSROOT "${LAUNCHER_SYSROOT}")
endif()

set(CMAKE_C_FLAGS_INIT "-Os")
set(CMAKE_CXX_FLAGS_INIT "-Os")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -s")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
