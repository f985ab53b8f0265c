/* Byte loops: the launcher's strings are short, and the code stays small. */
#include <string.h>

/* The compiler calls these by itself for copies, clears and comparisons of its
   own making, after link-time optimisation has looked for their callers: they
   are kept whether or not the sources call them. */
#define RUNTIME_CALLED_BY_COMPILER __attribute__((__used__))

size_t RT_NAME(strlen)(const char *text)
{
    size_t length = 0;
    while (text[length] != '\0')
        ++length;
    return length;
}

RUNTIME_CALLED_BY_COMPILER void *RT_NAME(memcpy)(void *to, const void *from, size_t length)
{
    unsigned char *out = (unsigned char *)to;
    const unsigned char *in = (const unsigned char *)from;
    while (length-- > 0)
        *out++ = *in++;
    return to;
}

RUNTIME_CALLED_BY_COMPILER void *RT_NAME(memset)(void *to, int byte, size_t length)
{
    unsigned char *out = (unsigned char *)to;
    while (length-- > 0)
        *out++ = (unsigned char)byte;
    return to;
}

RUNTIME_CALLED_BY_COMPILER int RT_NAME(memcmp)(const void *left, const void *right, size_t length)
{
    const unsigned char *a = (const unsigned char *)left;
    const unsigned char *b = (const unsigned char *)right;
    for (; length > 0; --length, ++a, ++b)
        if (*a != *b)
            return *a - *b;
    return 0;
}

int RT_NAME(strncmp)(const char *left, const char *right, size_t length)
{
    const unsigned char *a = (const unsigned char *)left;
    const unsigned char *b = (const unsigned char *)right;
    for (; length > 0; --length, ++a, ++b)
        if (*a != *b || *a == '\0')
            return *a - *b;
    return 0;
}

char *RT_NAME(strchr)(const char *text, int byte)
{
    const char wanted = (char)byte;
    for (;; ++text) {
        if (*text == wanted)
            return (char *)text;
        if (*text == '\0')
            return NULL;
    }
}

char *RT_NAME(strrchr)(const char *text, int byte)
{
    const char wanted = (char)byte;
    const char *last = NULL;
    for (;; ++text) {
        if (*text == wanted)
            last = text;
        if (*text == '\0')
            return (char *)last;
    }
}
