#ifndef RUNTIME_SIGNAL_H
#define RUNTIME_SIGNAL_H

#include <sys/types.h>

#include "card_runtime.h"

#define SIGHUP 1
#define SIGINT 2
#define SIGQUIT 3
#define SIGILL 4
#define SIGTRAP 5
#define SIGABRT 6
#define SIGIOT 6
#define SIGBUS 7
#define SIGFPE 8
#define SIGKILL 9
#define SIGUSR1 10
#define SIGSEGV 11
#define SIGUSR2 12
#define SIGPIPE 13
#define SIGALRM 14
#define SIGTERM 15
#define SIGSTKFLT 16
#define SIGCHLD 17
#define SIGCONT 18
#define SIGSTOP 19
#define SIGTSTP 20
#define SIGTTIN 21
#define SIGTTOU 22
#define SIGURG 23
#define SIGXCPU 24
#define SIGXFSZ 25
#define SIGVTALRM 26
#define SIGPROF 27
#define SIGWINCH 28
#define SIGIO 29
#define SIGPOLL SIGIO
#define SIGPWR 30
#define SIGSYS 31
/* The kernel's real-time signals, all of them: the runtime, unlike a threads
   library, keeps none for itself. */
#define SIGRTMIN 32
#define SIGRTMAX 64
/* One more than the highest signal number. */
#define NSIG 65

RUNTIME_BEGIN_DECLS

typedef void (*sighandler_t)(int);

#define SIG_DFL ((sighandler_t)0)
#define SIG_IGN ((sighandler_t)1)

/* A system call that a caught signal interrupts goes on. */
#define SA_RESTART 0x10000000

/* How sigprocmask changes the mask. */
#define SIG_BLOCK 0
#define SIG_UNBLOCK 1
#define SIG_SETMASK 2

/* Who sent a signal, as si_code tells it: a process (kill, sigqueue, tkill),
   or the kernel itself (a terminal's keys and hangup, a limit). */
#define SI_USER 0
#define SI_KERNEL 0x80
#define SI_QUEUE (-1)
#define SI_TKILL (-6)

/* The kernel's own types for rt_sigaction: 64 signals, and the same layout
   under the old ARM ABI and EABI. sa_restorer stays unused, without
   SA_RESTORER: a caught signal's handler then returns through the kernel's own
   code, which every ARM kernel provides and which makes its sigreturn call
   under both conventions at once. */
typedef struct {
    unsigned long bits[2];
} sigset_t;

/* The kernel's account of a signal taken by sigwaitinfo, 128 bytes under both
   ABIs; of its fields only the sender's are read. */
typedef struct {
    int si_signo;
    int si_errno;
    int si_code;
    union {
        int words[29];
        struct {
            pid_t pid;
            unsigned int uid;
        } sender;
    } fields;
} siginfo_t;
#define si_pid fields.sender.pid

struct sigaction {
    sighandler_t sa_handler;
    unsigned long sa_flags;
    void (*sa_restorer)(void);
    sigset_t sa_mask;
};

int sigaction(int signal, const struct sigaction *action, struct sigaction *previous);
int sigemptyset(sigset_t *set);
int sigaddset(sigset_t *set, int signal);
/* Changes the signal mask as `how` says, the one before in `previous`. */
int sigprocmask(int how, const sigset_t *set, sigset_t *previous);
/* Waits until one of the signals in `set`, which the mask blocks, is pending,
   and takes it: its number, and its account in `info`. */
int sigwaitinfo(const sigset_t *set, siginfo_t *info);
/* The signals blocked and waiting; whether `signal` is in `set` (-1 and EINVAL
   for a number that no signal has). */
int sigpending(sigset_t *set);
int sigismember(const sigset_t *set, int signal);
/* To a process, or to a process group (a negative pid; 0: the caller's own). */
int kill(pid_t pid, int signal);

RUNTIME_END_DECLS

#endif
