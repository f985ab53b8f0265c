#ifndef RUNTIME_STRING_H
#define RUNTIME_STRING_H

#include <stddef.h>

#include "card_runtime.h"

RUNTIME_BEGIN_DECLS

size_t RT_NAME(strlen)(const char *text);
void *RT_NAME(memcpy)(void *to, const void *from, size_t length);
void *RT_NAME(memset)(void *to, int byte, size_t length);
int RT_NAME(memcmp)(const void *left, const void *right, size_t length);
int RT_NAME(strncmp)(const char *left, const char *right, size_t length);
char *RT_NAME(strchr)(const char *text, int byte);
char *RT_NAME(strrchr)(const char *text, int byte);

/* glibc's wording, so that a log reads the same on the card as on a host;
   "Unknown error N" and "Unknown signal N" for numbers without one. */
char *RT_NAME(strerror)(int error);
char *RT_NAME(strsignal)(int signal);

RUNTIME_END_DECLS

#endif
