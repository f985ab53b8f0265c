/* A program that does nothing, with no C library and no start files: small
   enough to stand as a program file of 1 kB, padded with zero bytes. */
void _start(void)
{
#if defined(__x86_64__)
    __asm__ volatile("mov $60, %eax\n\txor %edi, %edi\n\tsyscall");
#elif defined(__i386__)
    __asm__ volatile("mov $1, %eax\n\txor %ebx, %ebx\n\tint $0x80");
#elif defined(__aarch64__)
    __asm__ volatile("mov x8, #93\n\tmov x0, #0\n\tsvc #0");
#elif defined(__arm__)
    __asm__ volatile("mov r7, #1\n\tmov r0, #0\n\tswi #0");
#else
#error "tiny_noop.c knows no exit call for this processor"
#endif
}
