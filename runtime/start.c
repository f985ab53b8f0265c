/* The process's entry. The kernel leaves on the stack the argument count, the
   arguments, a null pointer, the environment and another null pointer. */
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char **argv, char **envp);
void runtime_start(int argc, char **argv, char **envp) __attribute__((__noreturn__, __used__));

/* fp is zeroed to end the chain of frames; the stack is aligned to 8 bytes, as
   both ABIs allow. */
__asm__(".section .text._start, \"ax\", %progbits\n"
        ".global _start\n"
        ".type _start, %function\n"
        "_start:\n"
        "    mov fp, #0\n"
        "    ldr r0, [sp]\n"
        "    add r1, sp, #4\n"
        "    add r2, r1, r0, lsl #2\n"
        "    add r2, r2, #4\n"
        "    bic sp, sp, #7\n"
        "    bl runtime_start\n"
        ".size _start, . - _start\n"
        ".previous\n");

void runtime_start(int argc, char **argv, char **envp)
{
    environ = envp;
    exit(main(argc, argv, envp));
}
