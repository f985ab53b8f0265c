/* A game that crashes: a line on each standard stream, then a write through a
   null pointer. */
#include <stdio.h>
#include <unistd.h>

int main(void)
{
    dprintf(STDOUT_FILENO, "crasher: about to crash\n");
    dprintf(STDERR_FILENO, "crasher: on stderr\n");
    /* A volatile pointer, so that the compiler cannot turn the store into a trap
       instruction, which would end the game by another signal. */
    int *volatile nowhere = 0;
    *nowhere = 1;
    return 0;
}
