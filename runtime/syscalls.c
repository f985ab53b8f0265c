/* The C interfaces over the kernel's calls, with the C library's conventions:
   -1 and errno on failure. */
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include "arch-arm.h"
#include "kernel_result.h"

int errno;
char **environ;

ssize_t read(int fd, void *bytes, size_t length)
{
    return checked(arm_syscall3(SYS_read, fd, bytes, length));
}

ssize_t write(int fd, const void *bytes, size_t length)
{
    return checked(arm_syscall3(SYS_write, fd, bytes, length));
}

int open(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    return (int)checked(arm_syscall3(SYS_open, path, flags, mode));
}

int close(int fd)
{
    return (int)checked(arm_syscall1(SYS_close, fd));
}

int dup2(int from, int to)
{
    return (int)checked(arm_syscall2(SYS_dup2, from, to));
}

int fcntl(int fd, int command, ...)
{
    long argument = 0;
    if (command == F_DUPFD || command == F_SETFD || command == F_SETFL) {
        va_list arguments;
        va_start(arguments, command);
        argument = va_arg(arguments, int);
        va_end(arguments);
    }
    return (int)checked(arm_syscall3(SYS_fcntl, fd, command, argument));
}

int pipe(int ends[2])
{
    return (int)checked(arm_syscall1(SYS_pipe, ends));
}

off_t lseek(int fd, off_t offset, int whence)
{
    return checked(arm_syscall3(SYS_lseek, fd, offset, whence));
}

int ftruncate(int fd, off_t length)
{
    return (int)checked(arm_syscall2(SYS_ftruncate, fd, length));
}

void sync(void)
{
    arm_syscall0(SYS_sync);
}

int chdir(const char *path)
{
    return (int)checked(arm_syscall1(SYS_chdir, path));
}

char *getcwd(char *directory, size_t size)
{
    if (directory == NULL || size == 0) {
        errno = EINVAL;
        return NULL;
    }
    /* The kernel gives the length; a directory no longer reachable from the
       root comes back without its leading slash, and is no current directory
       for a path to start from. */
    if (checked(arm_syscall2(SYS_getcwd, directory, size)) < 0)
        return NULL;
    if (directory[0] != '/') {
        errno = ENOENT;
        return NULL;
    }
    return directory;
}

int stat(const char *path, struct stat *status)
{
    return (int)checked(arm_syscall2(SYS_stat, path, status));
}

int fstat(int fd, struct stat *status)
{
    return (int)checked(arm_syscall2(SYS_fstat, fd, status));
}

int lstat(const char *path, struct stat *status)
{
    return (int)checked(arm_syscall2(SYS_lstat, path, status));
}

uid_t geteuid(void)
{
    return (uid_t)arm_syscall0(SYS_geteuid);
}

gid_t getegid(void)
{
    return (gid_t)arm_syscall0(SYS_getegid);
}

int getgroups(int size, gid_t groups[])
{
    return (int)checked(arm_syscall2(SYS_getgroups, size, groups));
}

int uname(struct utsname *name)
{
    return (int)checked(arm_syscall1(SYS_uname, name));
}

/* vfork returns twice on one stack: in the child, which may call functions that
   overwrite whatever lies below the caller's frame, and then in the caller. So
   it keeps its return address in lr and nothing on the stack, and only a result
   that may be an error (from -4096 to -1, which sets the carry as 4096 is
   added) goes on to C. r7 is kept in ip, which the kernel preserves and the
   calling convention lets a call overwrite. */
#define RUNTIME_TEXT(x) #x
#define RUNTIME_SHOWN(x) RUNTIME_TEXT(x)
long runtime_vfork_failed(long result) __attribute__((__used__));
long runtime_vfork_failed(long result)
{
    return checked(result);
}
/* clang-format off */
__asm__(".section .text.vfork, \"ax\", %progbits\n"
        ".global vfork\n"
        ".type vfork, %function\n"
        "vfork:\n"
        "    mov ip, r7\n"
        "    mov r7, #" RUNTIME_SHOWN(SYS_vfork) "\n"
        "    swi #" RUNTIME_SHOWN(SWI_IMMEDIATE(SYS_vfork)) "\n"
        "    mov r7, ip\n"
        "    cmn r0, #4096\n"
        "    movcc pc, lr\n"
        "    b runtime_vfork_failed\n"
        ".size vfork, . - vfork\n"
        ".previous\n");
/* clang-format on */

pid_t getpid(void)
{
    return (pid_t)arm_syscall0(SYS_getpid);
}

pid_t getppid(void)
{
    return (pid_t)arm_syscall0(SYS_getppid);
}

pid_t getpgrp(void)
{
    return (pid_t)arm_syscall0(SYS_getpgrp);
}

pid_t getpgid(pid_t pid)
{
    return (pid_t)checked(arm_syscall1(SYS_getpgid, pid));
}

pid_t getsid(pid_t pid)
{
    return (pid_t)checked(arm_syscall1(SYS_getsid, pid));
}

int setpgid(pid_t pid, pid_t group)
{
    return (int)checked(arm_syscall2(SYS_setpgid, pid, group));
}

/* The terminal's foreground process group, the only ioctl the launcher makes. */
enum { TERMINAL_GET_GROUP = 0x540F, TERMINAL_SET_GROUP = 0x5410 };

pid_t tcgetpgrp(int fd)
{
    pid_t group = 0;
    if (checked(arm_syscall3(SYS_ioctl, fd, TERMINAL_GET_GROUP, &group)) < 0)
        return -1;
    return group;
}

int tcsetpgrp(int fd, pid_t group)
{
    return (int)checked(arm_syscall3(SYS_ioctl, fd, TERMINAL_SET_GROUP, &group));
}

int kill(pid_t pid, int signal)
{
    return (int)checked(arm_syscall2(SYS_kill, pid, signal));
}

int execve(const char *path, char *const arguments[], char *const environment[])
{
    return (int)checked(arm_syscall3(SYS_execve, path, arguments, environment));
}

pid_t waitpid(pid_t pid, int *status, int options)
{
    return (pid_t)checked(arm_syscall4(SYS_wait4, pid, status, options, NULL));
}

int sigaction(int signal, const struct sigaction *action, struct sigaction *previous)
{
    return (int)checked(arm_syscall4(SYS_rt_sigaction, signal, action, previous, sizeof(sigset_t)));
}

int sigemptyset(sigset_t *set)
{
    set->bits[0] = 0;
    set->bits[1] = 0;
    return 0;
}

int sigprocmask(int how, const sigset_t *set, sigset_t *previous)
{
    return (int)checked(arm_syscall4(SYS_rt_sigprocmask, how, set, previous, sizeof(sigset_t)));
}

/* No time limit: the launcher waits for as long as its program runs. */
int sigwaitinfo(const sigset_t *set, siginfo_t *info)
{
    return (int)checked(arm_syscall4(SYS_rt_sigtimedwait, set, info, NULL, sizeof(sigset_t)));
}

int sigpending(sigset_t *set)
{
    return (int)checked(arm_syscall2(SYS_rt_sigpending, set, sizeof(sigset_t)));
}

/* Signal 1 is the lowest bit of the first word. */
int sigismember(const sigset_t *set, int signal)
{
    unsigned int bit = (unsigned int)signal - 1;
    if (bit >= NSIG - 1)
        return (int)checked(-EINVAL);
    return (int)((set->bits[bit >> 5] >> (bit & 31)) & 1);
}

int sigaddset(sigset_t *set, int signal)
{
    unsigned int bit = (unsigned int)signal - 1;
    if (bit >= NSIG - 1)
        return (int)checked(-EINVAL);
    set->bits[bit >> 5] |= 1UL << (bit & 31);
    return 0;
}

/* exit, not exit_group: EABI has both, Linux 2.4 only the first, and the
   process has one thread. */
void _exit(int status)
{
    for (;;)
        arm_syscall1(SYS_exit, status);
}

void exit(int status)
{
    _exit(status);
}
