/* Formatting only: the card's runtime has no buffered streams. */
#ifndef RUNTIME_STDIO_H
#define RUNTIME_STDIO_H

#include <stdarg.h>
#include <stddef.h>

#include "card_runtime.h"

RUNTIME_BEGIN_DECLS

/* The conversions %s %d %u %c and %%, with no flags, width or precision. Returns
   the length the whole text has, as C99 does, and writes as much of it as fits
   with its terminating zero (nothing at all when `size` is 0). */
int RT_NAME(snprintf)(char *text, size_t size, const char *format, ...);
int RT_NAME(vsnprintf)(char *text, size_t size, const char *format, va_list arguments);

RUNTIME_END_DECLS

#endif
