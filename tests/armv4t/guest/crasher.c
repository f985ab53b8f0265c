/* A game that crashes: a line on each standard stream, then a write through a
   null pointer. */
#include <unistd.h>

#include "calls.h"

int main(void)
{
    put(STDOUT_FILENO, "crasher: about to crash\n");
    put(STDERR_FILENO, "crasher: on stderr\n");
    /* Volatile both, so that the compiler neither drops the store nor turns it
       into a trap instruction, which would end the game by another signal. */
    volatile int *volatile nowhere = 0;
    /* cppcheck-suppress nullPointer */
    *nowhere = 1; /* NOLINT(clang-analyzer-core.NullDereference): the crash is the point */
    return 0;
}
