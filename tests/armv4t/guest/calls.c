/*
 * Enters the kernel directly for each call and passes the raw result through checked. put and
 * sleep_ms stand on top of such calls, looping until the work is done and reading errno to tell an
 * interruption from a failure.
 */
#include "calls.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "runtime/arch-arm.h"
#include "runtime/kernel_result.h"

enum {
    SYS_fork = 2,
    SYS_mount = 21,
    SYS_umount2 = 52,
    SYS_reboot = 88,
    SYS_getdents = 141,
    SYS_nanosleep = 162,
    SYS_clock_gettime = 263
};

/* The cast keeps the first constant an int, since 0xfee1dead is above INT_MAX. */
enum { REBOOT_MAGIC1 = (int)0xfee1dead, REBOOT_MAGIC2 = 672274793, REBOOT_RESTART = 0x01234567 };

/* mount takes five arguments: the fifth goes in r4, past what the runtime's
   macros set. */
int mount(const char *source, const char *target, const char *type, unsigned long flags,
          const void *data)
{
    register long r0 __asm__("r0") = (long)source;
    register long r1 __asm__("r1") = (long)target;
    register long r2 __asm__("r2") = (long)type;
    register long r3 __asm__("r3") = (long)flags;
    register long r4 __asm__("r4") = (long)data;
    register long r7 __asm__("r7") = SYS_mount;
    /* The "memory" clobber has the strings behind the pointers stored before the kernel reads
       them. */
    __asm__ volatile("swi %[immediate]"
                     : "+r"(r0)
                     : "r"(r1), "r"(r2), "r"(r3), "r"(r4),
                       "r"(r7), [immediate] "i"(SWI_IMMEDIATE(SYS_mount))
                     : "memory", "cc");
    return (int)checked(r0);
}

int umount(const char *target)
{
    return (int)checked(arm_syscall2(SYS_umount2, target, 0));
}

int restart(void)
{
    /* This restart command does not sync, so the caller unmounts the card first. */
    return (int)checked(
        arm_syscall4(SYS_reboot, REBOOT_MAGIC1, REBOOT_MAGIC2, REBOOT_RESTART, NULL));
}

int nanosleep(const struct timespec *length, struct timespec *left)
{
    return (int)checked(arm_syscall2(SYS_nanosleep, length, left));
}

int clock_gettime(int clock, struct timespec *now)
{
    return (int)checked(arm_syscall2(SYS_clock_gettime, clock, now));
}

int getdents(int fd, struct linux_dirent *entries, unsigned int size)
{
    return (int)checked(arm_syscall3(SYS_getdents, fd, entries, size));
}

pid_t fork(void)
{
    return (pid_t)checked(arm_syscall0(SYS_fork));
}

void put(int fd, const char *text)
{
    size_t length = strlen(text);
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written <= 0 && errno != EINTR)
            return;
        /* After a short write only the rest is sent: 3 bytes taken of 10 leave 7. */
        if (written > 0) {
            text += written;
            length -= (size_t)written;
        }
    }
}

/* ARMv4T has no divide instruction: whole seconds are counted off. */
void sleep_ms(long ms)
{
    struct timespec length = {0, 0};
    for (; ms >= 1000; ms -= 1000)
        ++length.tv_sec;
    /* The remainder is below 1000, so tv_nsec stays under a second: 2500 ms gives 2 s and
       500000000 ns. */
    length.tv_nsec = ms * 1000000L;
    /* An interrupted sleep leaves the remaining time in length, so the next round sleeps only
       that. */
    while (nanosleep(&length, &length) != 0 && errno == EINTR) {
    }
}
