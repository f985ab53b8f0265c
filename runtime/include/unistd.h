#ifndef RUNTIME_UNISTD_H
#define RUNTIME_UNISTD_H

#include <sys/types.h>

#include "card_runtime.h"

#define STDIN_FILENO 0
#define STDOUT_FILENO 1
#define STDERR_FILENO 2

#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2

RUNTIME_BEGIN_DECLS

extern char **environ;

ssize_t read(int fd, void *bytes, size_t length);
ssize_t write(int fd, const void *bytes, size_t length);
int close(int fd);
int dup2(int from, int to);
int pipe(int ends[2]);
off_t lseek(int fd, off_t offset, int whence);
int ftruncate(int fd, off_t length);
void sync(void);
int chdir(const char *path);
/* As glibc's, but never allocates: a null `directory` fails with EINVAL, a
   buffer too small with ERANGE. */
char *getcwd(char *directory, size_t size);
uid_t geteuid(void);
gid_t getegid(void);
/* The supplementary groups, at most `size` of them; -1 and EINVAL when there are
   more. */
int getgroups(int size, gid_t groups[]);
/* The child shares the caller's memory and runs while the caller waits, until
   it starts another program or ends: it must change nothing the caller reads
   afterwards, and must not return from the function that called vfork. */
pid_t vfork(void);
pid_t getpid(void);
pid_t getppid(void);
pid_t getpgrp(void);
/* The process group of the process `pid`; -1 and ESRCH once it is gone. */
pid_t getpgid(pid_t pid);
/* The session of the process `pid` (0: the caller), its leader's pid. */
pid_t getsid(pid_t pid);
int setpgid(pid_t pid, pid_t group);
/* The foreground process group of the terminal open at `fd`, and the setting
   of it; -1 and ENOTTY where `fd` is no terminal, or not the caller's
   controlling one. */
pid_t tcgetpgrp(int fd);
int tcsetpgrp(int fd, pid_t group);
int execve(const char *path, char *const arguments[], char *const environment[]);
void _exit(int status) __attribute__((__noreturn__));

RUNTIME_END_DECLS

#endif
