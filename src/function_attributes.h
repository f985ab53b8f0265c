/* What the launcher asks of the compiler about a function, where the compiler
   understands it (GCC and Clang); elsewhere nothing is asked. */
#ifndef FUNCTION_ATTRIBUTES_H
#define FUNCTION_ATTRIBUTES_H

#ifdef __GNUC__
/* Kept out of line: its frame reaches into the stack only when it is called. */
#define NOT_INLINED __attribute__((noinline))
#define NEVER_RETURNS __attribute__((noreturn))
#else
#define NOT_INLINED
#define NEVER_RETURNS
#endif

#endif
