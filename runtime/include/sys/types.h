/* The types of the kernel's 32-bit ARM interface. */
#ifndef RUNTIME_SYS_TYPES_H
#define RUNTIME_SYS_TYPES_H

#include <stddef.h>

typedef __PTRDIFF_TYPE__ ssize_t;
typedef int pid_t;
typedef long off_t;
typedef unsigned long dev_t;
typedef unsigned long ino_t;
typedef unsigned int mode_t;
/* 16 bits, as the user and group calls and stat's fields have them. */
typedef unsigned short uid_t;
typedef unsigned short gid_t;

#endif
