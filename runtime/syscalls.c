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

pid_t fork(void)
{
    return (pid_t)checked(arm_syscall0(SYS_fork));
}

pid_t getppid(void)
{
    return (pid_t)arm_syscall0(SYS_getppid);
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
