#ifndef RUNTIME_SYS_UTSNAME_H
#define RUNTIME_SYS_UTSNAME_H

#include "card_runtime.h"

#define UTSNAME_FIELD_SIZE 65

RUNTIME_BEGIN_DECLS

/* The kernel's struct new_utsname, the same under the old ARM ABI and EABI:
   each field a text of at most 64 bytes and its zero. */
struct utsname {
    char sysname[UTSNAME_FIELD_SIZE];
    char nodename[UTSNAME_FIELD_SIZE];
    char release[UTSNAME_FIELD_SIZE];
    char version[UTSNAME_FIELD_SIZE];
    char machine[UTSNAME_FIELD_SIZE];
    char domainname[UTSNAME_FIELD_SIZE];
};

int uname(struct utsname *name);

RUNTIME_END_DECLS

#endif
