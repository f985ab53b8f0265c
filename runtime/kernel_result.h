/* A system call's result in the C library's convention: -1 and errno on
   failure. The kernel returns -4095 to -1 for an error, anything else for
   success. The runtime's calls and the emulated handheld's own programs share
   it. */
#ifndef RUNTIME_KERNEL_RESULT_H
#define RUNTIME_KERNEL_RESULT_H

#include <errno.h>

enum { LAST_ERROR = 4095 };

static long checked(long result)
{
    if (result < 0 && result >= -LAST_ERROR) {
        errno = (int)-result;
        return -1;
    }
    return result;
}

#endif
