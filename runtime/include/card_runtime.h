/* What every header of the card's runtime shares.

   The portable functions (the string functions, the formatting, the error and
   signal texts) are also built into host test programs, beside the host's own
   C library: there they take the prefix rt_ so that the two never meet. */
#ifndef CARD_RUNTIME_H
#define CARD_RUNTIME_H

#ifdef RUNTIME_ON_HOST
#define RT_NAME(name) rt_##name
#else
#define RT_NAME(name) name
#endif

#ifdef __cplusplus
#define RUNTIME_BEGIN_DECLS extern "C" {
#define RUNTIME_END_DECLS }
#else
#define RUNTIME_BEGIN_DECLS
#define RUNTIME_END_DECLS
#endif

#endif
