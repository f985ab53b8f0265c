/* The libraries that the device's system holds for every game, the C
   library's own parts, and what the loader says of one that a game needs and
   nobody holds. */
#ifndef SYSTEM_LIBRARIES_H
#define SYSTEM_LIBRARIES_H

#include <string>

/* Whether `name`, a library's name as a DT_NEEDED entry gives it, is a part
   of the C library, which the device's system holds: the loader (ld-linux.so.2,
   ld.so.1), or libc, libm, libdl, libpthread, librt, libcrypt, libutil, libnsl
   or libresolv, under its soname ("libm.so.6") or its file's name
   ("libm-2.3.2.so"). */
bool is_c_library_part(const std::string &name);

/* The line in which the system's loader (glibc's, on the device and on a PC)
   stops the program at `program_path` before it starts, for want of the
   library `name`: the log then holds it, and the program's exit status 127. */
std::string missing_library_line(const std::string &program_path, const std::string &name);

/* The exit status the loader then ends the program with. */
extern const int missing_library_status;

#endif
