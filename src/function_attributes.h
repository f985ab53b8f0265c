/* What the launcher asks of the compiler about a function, where the compiler
   understands it (GCC and Clang); elsewhere nothing is asked. */
#ifndef FUNCTION_ATTRIBUTES_H
#define FUNCTION_ATTRIBUTES_H

#ifdef __GNUC__
/* Kept out of line: its frame reaches into the stack only when it is called. */
#define NOT_INLINED __attribute__((noinline))
#define NEVER_RETURNS __attribute__((noreturn))
/* Run only when something went wrong (a failed start, a failed menu) or on a
   terminal: the compiler keeps its code apart from the usual road's, so that
   the pages that a usual run touches, which the waiting launcher holds on the
   device, are the fewer. */
#define RARELY_RUN __attribute__((cold))
#else
#define NOT_INLINED
#define NEVER_RETURNS
#define RARELY_RUN
#endif

#endif
