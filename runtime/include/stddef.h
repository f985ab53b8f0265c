/*
 * Takes the size types and offsetof from the compiler itself.
 */
#ifndef RUNTIME_STDDEF_H
#define RUNTIME_STDDEF_H

typedef __SIZE_TYPE__ size_t;
typedef __PTRDIFF_TYPE__ ptrdiff_t;

#ifndef NULL
#ifdef __cplusplus
/* C++ has no implicit conversion from void *. */
#define NULL 0
#else
#define NULL ((void *)0)
#endif
#endif

#define offsetof(type, member) __builtin_offsetof(type, member)

#endif
