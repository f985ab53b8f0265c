#ifndef RUNTIME_STDLIB_H
#define RUNTIME_STDLIB_H

#include <stddef.h>

#include "card_runtime.h"

#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1

RUNTIME_BEGIN_DECLS

/* Nothing is buffered and nothing is registered to run at exit: the same as _exit. */
void exit(int status) __attribute__((__noreturn__));

RUNTIME_END_DECLS

#endif
