#include "held_signals.h"

#include <errno.h>
#include <signal.h>
#include <stddef.h>
#include <string.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <sys/syscall.h>
#endif

/* Signals whose default action would end the launcher before the menu is back.
   A program can send them to the launcher itself (`kill -TERM $PPID`), and to
   the process group the launcher came in: the program stands in that group
   until it has a group of its own, and so may whoever started the launcher.
   The keyboard's interrupt and quit reach the launcher wherever its group
   keeps the terminal. A write of its own to a stream nobody reads any more, or
   past the file-size limit, must fail, not kill it. All of them are the
   program's to act on, and the launcher holds them off while it runs its own
   code and waits. Faults, the terminal's stop signals, SIGKILL and SIGSTOP are
   left as they are. The real-time signals are held too. */
#define SIGNAL_BIT(number) (1UL << (number))
static const unsigned long ending_signals =
    SIGNAL_BIT(SIGHUP) | SIGNAL_BIT(SIGINT) | SIGNAL_BIT(SIGQUIT) | SIGNAL_BIT(SIGPIPE) |
    SIGNAL_BIT(SIGALRM) | SIGNAL_BIT(SIGTERM) | SIGNAL_BIT(SIGUSR1) | SIGNAL_BIT(SIGUSR2) |
    SIGNAL_BIT(SIGXCPU) | SIGNAL_BIT(SIGXFSZ) | SIGNAL_BIT(SIGVTALRM) | SIGNAL_BIT(SIGPROF) |
    SIGNAL_BIT(SIGIO) | SIGNAL_BIT(SIGPWR) | SIGNAL_BIT(SIGSTKFLT);
/* The signals below the real-time ones, whose bits fit ending_signals. */
enum { FIRST_REAL_TIME_NUMBER = 32 };

/* Whether the launcher holds `number` off through the C library. */
static bool is_held(int number)
{
    return number >= SIGRTMIN ||
           (number < FIRST_REAL_TIME_NUMBER && ((ending_signals >> number) & 1) != 0);
}

typedef void (*signal_step)(int number);

void set_signal_action(int number, signal_action action, int flags, struct sigaction *previous)
{
    struct sigaction wanted;
    memset(&wanted, 0, sizeof wanted);
    wanted.sa_handler = action;
    wanted.sa_flags = flags;
    sigemptyset(&wanted.sa_mask);
    if (sigaction(number, &wanted, previous) != 0 && previous != NULL)
        previous->sa_handler = SIG_DFL;
}

/* Catches a held-off signal and does nothing with it. While the launcher works
   and waits, that is as good as ignoring it, and the system calls it makes go
   on (SA_RESTART). But a caught signal is set back to its default by the exec
   that starts the program or the menu, as it came: nothing is left to restore,
   and there is no moment between a restore and the exec in which the signal
   could end the launcher. It must stay empty: the launcher's child, made by
   vfork, keeps it until its exec, and runs it there in the parent's memory,
   on the stack below the parent's frames; a handler that wrote anything,
   errno included, would change what the parent reads when it goes on. */
static void hold_off(int) {}

/* A signal that came ignored stays ignored, which the exec hands on as it is. */
static void hold_off_signal(int number)
{
    struct sigaction previous;
    set_signal_action(number, hold_off, SA_RESTART, &previous);
    if (previous.sa_handler == SIG_IGN)
        set_signal_action(number, SIG_IGN, 0, NULL);
}

/* A held signal that came while the mask the launcher received blocks it waits
   through the exec, to end the program or the menu the moment it unblocks it.
   Setting its action to ignored discards it; then the action is set back as
   it was, so that one that came ignored stays ignored. */
static void discard_signal(int number)
{
    struct sigaction previous;
    set_signal_action(number, SIG_IGN, 0, &previous);
    if (previous.sa_handler != SIG_IGN)
        set_signal_action(number, hold_off, SA_RESTART, NULL);
}

/* glibc keeps the first two real-time signals, 32 and 33, for its threads, and
   its sigaction refuses them: a launcher on it would be ended by either. It
   holds them through the system call itself, with the very action the C
   library gave the kernel for another held signal, copied as it stands, so
   that nothing of the kernel's structure is assumed but where its handler is:
   first, on the architectures named here. Other builds on glibc leave the two
   as they came. */
#if defined(__GLIBC__) && !defined(__UCLIBC__) && defined(SYS_rt_sigaction) &&                     \
    (defined(__x86_64__) || defined(__i386__) || defined(__arm__) || defined(__aarch64__) ||       \
     defined(__powerpc__) || defined(__riscv))
#define HOLDS_LIBRARY_SIGNALS 1

enum {
    FIRST_LIBRARY_SIGNAL = FIRST_REAL_TIME_NUMBER,
    LAST_LIBRARY_SIGNAL = FIRST_REAL_TIME_NUMBER + 1,
    /* The bytes of the kernel's signal set, 64 signals on these architectures. */
    KERNEL_SIGNAL_SET_SIZE = 8,
    /* Words enough for the kernel's action on any of them. */
    KERNEL_ACTION_WORDS = 16
};

/* The kernel's action for a signal, as opaque bytes. */
struct kernel_action {
    unsigned long words[KERNEL_ACTION_WORDS];
};

static bool kernel_action_of(int number, const kernel_action *wanted, kernel_action *previous)
{
    return syscall(SYS_rt_sigaction, number, wanted, previous, KERNEL_SIGNAL_SET_SIZE) == 0;
}

static signal_action handler_in(const kernel_action &action)
{
    signal_action handler;
    memcpy(&handler, action.words, sizeof handler);
    return handler;
}

/* The kernel's action that holds a signal off, as the C library made it for
   the first of the other held signals that did not come ignored. */
static bool holding_action(kernel_action &holding)
{
    for (int number = 1; number < FIRST_REAL_TIME_NUMBER; ++number)
        if (is_held(number) && kernel_action_of(number, NULL, &holding) &&
            handler_in(holding) == hold_off)
            return true;
    return false;
}

static void hold_off_library_signals()
{
    kernel_action holding, previous;
    if (!holding_action(holding))
        return;
    for (int number = FIRST_LIBRARY_SIGNAL; number <= LAST_LIBRARY_SIGNAL; ++number)
        if (kernel_action_of(number, &holding, &previous) && handler_in(previous) == SIG_IGN)
            (void)kernel_action_of(number, &previous, NULL);
}

static void discard_library_signal(int number)
{
    kernel_action ignored, previous;
    memset(&ignored, 0, sizeof ignored);
    signal_action ignore = SIG_IGN;
    memcpy(ignored.words, &ignore, sizeof ignore);
    if (kernel_action_of(number, &ignored, &previous) && handler_in(previous) != SIG_IGN)
        (void)kernel_action_of(number, &previous, NULL);
}
#endif

/* Takes `step` through every signal the launcher holds off through the C
   library, or, given `among`, through those of them in it. */
static void each_held_signal(signal_step step, const sigset_t *among)
{
    for (int number = 1; number <= SIGRTMAX; ++number)
        if (is_held(number) && (among == NULL || sigismember(among, number) == 1))
            step(number);
}

/* SIGCHLD is held at its default while the launcher waits: received ignored,
   it would take the program's exit status away with the program. */
void hold_signals(received_signals &came)
{
    each_held_signal(hold_off_signal, NULL);
#ifdef HOLDS_LIBRARY_SIGNALS
    hold_off_library_signals();
#endif
    struct sigaction previous;
    set_signal_action(SIGCHLD, SIG_DFL, 0, &previous);
    came.child_signal_ignored = previous.sa_handler == SIG_IGN;
}

/* Discards every held signal that is pending: one call to learn which, where
   there are none. */
static void discard_pending_signals()
{
    sigset_t pending;
    if (sigpending(&pending) != 0)
        return;
    each_held_signal(discard_signal, &pending);
#ifdef HOLDS_LIBRARY_SIGNALS
    for (int number = FIRST_LIBRARY_SIGNAL; number <= LAST_LIBRARY_SIGNAL; ++number)
        if (sigismember(&pending, number) == 1)
            discard_library_signal(number);
#endif
}

void execute(const char *path, char *const *environment, const received_signals &came)
{
    char *arguments[] = {const_cast<char *>(path), NULL};
    if (came.child_signal_ignored)
        set_signal_action(SIGCHLD, SIG_IGN, 0, NULL);
    discard_pending_signals();
    execve(path, arguments, environment);
    int error = errno;
    if (came.child_signal_ignored)
        set_signal_action(SIGCHLD, SIG_DFL, 0, NULL);
    errno = error;
}
