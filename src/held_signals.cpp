#include "held_signals.h"

#include <errno.h>
#include <signal.h>
#include <stddef.h>
#include <string.h>
#include <sys/types.h>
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
   code and waits, passing on to the program those that come from outside it.
   Faults, the terminal's stop signals, SIGKILL and SIGSTOP are left as they
   are. The real-time signals are held too. */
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
   first, on the architectures named here. Its sigprocmask leaves the two
   unblocked too, and its sigaddset refuses them: the launcher blocks and waits
   for them through the system calls as well. Other builds on glibc leave the
   two as they came. */
#if defined(__GLIBC__) && !defined(__UCLIBC__) && defined(SYS_rt_sigaction) &&                     \
    defined(SYS_rt_sigprocmask) && defined(SYS_rt_sigtimedwait) &&                                 \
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

/* The mask and the wait through the system calls, on the kernel's signal set:
   the first KERNEL_SIGNAL_SET_SIZE bytes of the C library's, whose bits stand
   as the kernel's do. */
static int change_mask(int how, const sigset_t *set, sigset_t *previous)
{
    return syscall(SYS_rt_sigprocmask, how, set, previous, KERNEL_SIGNAL_SET_SIZE) == 0 ? 0 : -1;
}

static int take_signal(const sigset_t *set, siginfo_t *info)
{
    return static_cast<int>(syscall(SYS_rt_sigtimedwait, set, info, NULL, KERNEL_SIGNAL_SET_SIZE));
}

enum { WORD_BITS = 8 * sizeof(unsigned long) };

/* Adds `number` to `set`: the library's two by their bits, which sigaddset
   refuses to set. */
static void add_signal(sigset_t &set, int number)
{
    if (number < FIRST_LIBRARY_SIGNAL || number > LAST_LIBRARY_SIGNAL) {
        sigaddset(&set, number);
        return;
    }
    unsigned long words[KERNEL_SIGNAL_SET_SIZE / sizeof(unsigned long)];
    memcpy(words, &set, sizeof words);
    unsigned bit = static_cast<unsigned>(number) - 1;
    words[bit / WORD_BITS] |= 1UL << (bit % WORD_BITS);
    memcpy(&set, words, sizeof words);
}
#else
static void add_signal(sigset_t &set, int number)
{
    sigaddset(&set, number);
}

static int change_mask(int how, const sigset_t *set, sigset_t *previous)
{
    return sigprocmask(how, set, previous);
}

static int take_signal(const sigset_t *set, siginfo_t *info)
{
    return sigwaitinfo(set, info);
}
#endif

/* Whether the launcher holds `number` off, through the C library or, for the
   library's own two, through the system call. */
static bool is_held_at_all(int number)
{
#ifdef HOLDS_LIBRARY_SIGNALS
    if (number >= FIRST_LIBRARY_SIGNAL && number <= LAST_LIBRARY_SIGNAL)
        return true;
#endif
    return is_held(number);
}

/* Takes `step` through every signal the launcher holds off through the C
   library, or, given `among`, through those of them in it. */
static void each_held_signal(signal_step step, const sigset_t *among)
{
    for (int number = 1; number <= SIGRTMAX; ++number)
        if (is_held(number) && (among == NULL || sigismember(among, number) == 1))
            step(number);
}

/* The signals the launcher takes one at a time while it waits, rather than
   letting them be caught: the held ones; SIGCHLD, which tells of the program's
   end or stop; SIGCONT, with which a shell continues it; and SIGTSTP, the
   terminal's Ctrl-Z where the launcher's group has the terminal, which is the
   program's to stop by. */
static void add_waited_signals(sigset_t &set)
{
    sigemptyset(&set);
    for (int number = 1; number <= SIGRTMAX; ++number)
        if (is_held_at_all(number))
            add_signal(set, number);
    add_signal(set, SIGCHLD);
    add_signal(set, SIGCONT);
    add_signal(set, SIGTSTP);
}

/* SIGCHLD is held at its default while the launcher waits: received ignored,
   it would take the program's exit status away with the program. Blocked, a
   signal is neither caught nor lost: it waits, pending, until next_signal
   takes it, or until an exec's mask set back as it came lets it be caught. */
void hold_signals(received_signals &came)
{
    /* Blocked first, so that no signal comes between its hold and its block,
       to be caught and dropped. */
    add_waited_signals(came.waited);
    sigemptyset(&came.mask);
    came.mask_known = change_mask(SIG_BLOCK, &came.waited, &came.mask) == 0;
    each_held_signal(hold_off_signal, NULL);
#ifdef HOLDS_LIBRARY_SIGNALS
    hold_off_library_signals();
#endif
    struct sigaction previous;
    set_signal_action(SIGCHLD, SIG_DFL, 0, &previous);
    came.child_signal_ignored = previous.sa_handler == SIG_IGN;
}

int next_signal(const received_signals &came, siginfo_t &info)
{
    if (!came.mask_known)
        return -1;
    int number;
    do
        number = take_signal(&came.waited, &info);
    while (number < 0 && errno == EINTR);
    return number;
}

/* Takes `number` where `pending` holds it. */
static bool take_from(const sigset_t &pending, int number, siginfo_t &info)
{
    if (sigismember(&pending, number) != 1)
        return false;
    sigset_t one;
    sigemptyset(&one);
    add_signal(one, number);
    return take_signal(&one, &info) == number;
}

bool take_pending(int number)
{
    sigset_t pending;
    siginfo_t info;
    return sigpending(&pending) == 0 && take_from(pending, number, info);
}

/* A stop signal that the launcher waits for is let through for its own stop,
   unless the mask it received blocks it. */
bool stop_own_group(int stop, const received_signals &came)
{
    (void)take_pending(SIGCONT); /* an earlier one, which told of no stop */
    sigset_t one;
    sigemptyset(&one);
    add_signal(one, stop);
    bool let_through = came.mask_known && sigismember(&came.waited, stop) == 1 &&
                       sigismember(&came.mask, stop) != 1;
    if (let_through)
        (void)change_mask(SIG_UNBLOCK, &one, NULL);
    (void)kill(0, stop);
    if (let_through)
        (void)change_mask(SIG_BLOCK, &one, NULL);
    return take_pending(SIGCONT);
}

/* The kernel's own signals that come from the terminal: its interrupt, quit
   and stop keys, and its hangup. Its others (a CPU limit reached, a timer, a
   file's readiness) are the launcher's own. */
static bool from_the_terminal(int number)
{
    return number == SIGHUP || number == SIGINT || number == SIGQUIT || number == SIGTSTP;
}

/* A process's signal comes from within where the sender is the launcher itself
   (a write of its own raises SIGPIPE or SIGXFSZ so) or stands in the group
   `program`; the program itself, ended, stays the launcher's child to look up
   until the launcher has its status. A sender that is gone when it is looked
   up came from outside: kill and pkill end at once, and a shell that hangs up
   its jobs as its terminal closes ends right after. A sender outside the
   launcher's view of processes (another pid namespace) shows as 0. */
static bool from_outside(const siginfo_t &info, pid_t program)
{
    if (info.si_code == SI_KERNEL)
        return from_the_terminal(info.si_signo);
    if (info.si_code != SI_USER && info.si_code != SI_QUEUE && info.si_code != SI_TKILL)
        return false;
    if (info.si_pid == 0)
        return true;
    if (info.si_pid == getpid())
        return false;
    return getpgid(info.si_pid) != program;
}

/* A program that has left its group, for a session of its own, is reached by
   its pid. */
void pass_on(const siginfo_t &info, pid_t program)
{
    if (from_outside(info, program) && kill(-program, info.si_signo) != 0)
        (void)kill(program, info.si_signo);
}

void pass_on_pending(pid_t program)
{
    sigset_t pending;
    if (sigpending(&pending) != 0)
        return;
    siginfo_t info;
    for (int number = 1; number <= SIGRTMAX; ++number)
        if (is_held_at_all(number) && take_from(pending, number, info))
            pass_on(info, program);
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

/* The mask set back first: a held signal that waited is caught then, and so
   dropped; what the mask as it came still blocks is discarded. */
void execute(const char *path, char *const *environment, const received_signals &came)
{
    char *arguments[] = {const_cast<char *>(path), NULL};
    if (came.child_signal_ignored)
        set_signal_action(SIGCHLD, SIG_IGN, 0, NULL);
    if (came.mask_known)
        (void)change_mask(SIG_SETMASK, &came.mask, NULL);
    discard_pending_signals();
    execve(path, arguments, environment);
    int error = errno;
    if (came.child_signal_ignored)
        set_signal_action(SIGCHLD, SIG_DFL, 0, NULL);
    errno = error;
}
