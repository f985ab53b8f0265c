/* A game of ARMv4T code built for EABI, as a current ARM compiler builds it
   with -march=armv4t: its file says EABI, and its system calls carry their
   number in r7 alone, with a swi immediate of 0. It stands on no runtime, so
   that nothing of the card's old-ABI calls is in it: a write, then an exit. A
   kernel of the old ABI alone, as Linux 2.4 was, reads the number from the
   immediate instead. */
#define RUNTIME_NUMBER_IN_R7_ONLY
#include "runtime/arch-arm.h"

static const char running[] = "eabi: running\n";

void _start(void) __attribute__((noreturn));

void _start(void)
{
    arm_syscall3(SYS_write, 1, running, sizeof running - 1);
    arm_syscall1(SYS_exit, 0);
    for (;;) {
    }
}
