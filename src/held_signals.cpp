#include "held_signals.h"

#include <errno.h>
#include <signal.h>
#include <stddef.h>
#include <string.h>
#include <unistd.h>

/* Signals whose default action would end the launcher before the menu is back.
   The program runs in the launcher's process group, so whatever it sends its
   group reaches the launcher too: the keyboard's interrupt and quit, as
   system() knows, and the hangup, terminate and user signals of a script's
   `trap "kill 0" EXIT`. A write of its own to a stream nobody reads any more,
   or past the file-size limit, must fail, not kill it. All of them are the
   program's to act on, and the launcher holds them off while it runs its own
   code and waits. Faults, the terminal's stop signals, SIGKILL and SIGSTOP are
   left as they are. The real-time signals are held too, below. */
static const int ending_signals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGPIPE, SIGALRM,
                                     SIGTERM,   SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                                     SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
enum { ENDING_SIGNALS = sizeof ending_signals / sizeof ending_signals[0] };

typedef void (*signal_action)(int);

/* Sets `number`'s action; `previous`, when given, reads as the default where
   the action could not be had. */
static void set_action(int number, signal_action action, int flags, struct sigaction *previous)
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
   could end the launcher. */
static void hold_off(int) {}

/* A signal that came ignored stays ignored, which the exec hands on as it is. */
static void hold_off_signal(int number)
{
    struct sigaction previous;
    set_action(number, hold_off, SA_RESTART, &previous);
    if (previous.sa_handler == SIG_IGN)
        set_action(number, SIG_IGN, 0, NULL);
}

/* SIGCHLD is held at its default while the launcher waits: received ignored,
   it would take the program's exit status away with the program. */
void hold_signals(received_signals &came)
{
    for (int i = 0; i < ENDING_SIGNALS; ++i)
        hold_off_signal(ending_signals[i]);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        hold_off_signal(number);
    struct sigaction previous;
    set_action(SIGCHLD, SIG_DFL, 0, &previous);
    came.child_signal_ignored = previous.sa_handler == SIG_IGN;
}

void execute(const char *path, char *const *environment, const received_signals &came)
{
    char *arguments[] = {const_cast<char *>(path), NULL};
    if (came.child_signal_ignored)
        set_action(SIGCHLD, SIG_IGN, 0, NULL);
    execve(path, arguments, environment);
    int error = errno;
    if (came.child_signal_ignored)
        set_action(SIGCHLD, SIG_DFL, 0, NULL);
    errno = error;
}
