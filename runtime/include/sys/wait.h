#ifndef RUNTIME_SYS_WAIT_H
#define RUNTIME_SYS_WAIT_H

#include <sys/types.h>

#include "card_runtime.h"

#define WNOHANG 1
#define WUNTRACED 2

/* The status word: the signal that ended the process in the low 7 bits (0x7f
   for a stopped one), the exit status in the next 8 (for a stopped one, the
   signal that stopped it). */
#define WTERMSIG(status) ((status)&0x7f)
#define WEXITSTATUS(status) (((status) >> 8) & 0xff)
#define WIFEXITED(status) (WTERMSIG(status) == 0)
#define WIFSIGNALED(status) (WTERMSIG(status) != 0 && WTERMSIG(status) != 0x7f)
#define WIFSTOPPED(status) (((status)&0xff) == 0x7f)
#define WSTOPSIG(status) WEXITSTATUS(status)

RUNTIME_BEGIN_DECLS

pid_t waitpid(pid_t pid, int *status, int options);

RUNTIME_END_DECLS

#endif
