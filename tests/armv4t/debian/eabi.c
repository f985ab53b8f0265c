/* A program of the new ARM ABI (EABI), as Debian's compiler marks it, whose
   code is all ARMv4T: it needs no C library, and makes its two system calls
   as EABI does, the number in r7 and a swi of 0. A kernel that takes only the
   old ABI reads the swi's immediate instead and finds no such call. */
static long eabi_call(long number, long a, long b, long c)
{
    register long r0 __asm__("r0") = a;
    register long r1 __asm__("r1") = b;
    register long r2 __asm__("r2") = c;
    register long r7 __asm__("r7") = number;
    __asm__ volatile("swi 0" : "+r"(r0) : "r"(r1), "r"(r2), "r"(r7) : "memory");
    return r0;
}

enum { CALL_EXIT = 1, CALL_WRITE = 4, STANDARD_OUTPUT = 1 };

void _start(void)
{
    static const char line[] = "eabi: running\n";
    eabi_call(CALL_WRITE, STANDARD_OUTPUT, (long)line, sizeof line - 1);
    eabi_call(CALL_EXIT, 0, 0, 0);
    for (;;)
        ;
}
