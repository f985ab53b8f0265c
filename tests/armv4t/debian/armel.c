/* A program of Debian's armel port, built by its compiler with its defaults
   (ARMv5TE code on its C library): the card's launcher meets such programs
   on the device, and must say why they cannot run there. */
#include <stdio.h>

int main(void)
{
    puts("armel: running");
    return 0;
}
