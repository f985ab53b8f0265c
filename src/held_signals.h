/* The signals the launcher holds off from the start of its own code to each
   exec, so that nothing the program sends its group, or the launcher, ends the
   launcher before the log is ended, synced and the menu is back; and, of them,
   those that come from outside the program's group, which the launcher passes
   on to that group, as SIGTSTP from the terminal: the program is the job of
   whoever started the launcher. */
#ifndef HELD_SIGNALS_H
#define HELD_SIGNALS_H

#include <signal.h>
#include <sys/types.h>

/* How the signals came, which each exec hands on as they came: the signal
   mask, and whether SIGCHLD, which the launcher changes for its wait, was
   ignored. Every other signal it holds off gets back to the program and the
   menu by itself, through the exec. And the signals that the launcher blocks
   and takes one at a time while it waits, set before the child is made, which
   only reads them. The caller keeps it in main's frame, on the waiting
   launcher's own stack page, rather than on a page of static data that only
   this would touch. */
struct received_signals {
    sigset_t mask;
    bool mask_known; /* whether the mask could be had: then the launcher blocks what it waits for */
    bool child_signal_ignored;
    sigset_t waited;
};

/* Holds off every signal whose default would end the launcher and that can be
   held, leaving ignored those that came ignored, and takes SIGCHLD as the
   default for the wait. Then blocks the held signals, SIGCHLD, SIGCONT and
   SIGTSTP, for next_signal to take them one at a time: one sent from outside
   before the program runs waits for it. Tells in `came` how they came. */
void hold_signals(received_signals &came);

/* Waits until one of the signals that hold_signals blocks comes, and takes it:
   gives its number, and its account in `info`; -1 where the launcher cannot
   wait so (its mask could not be had). */
int next_signal(const received_signals &came, siginfo_t &info);

/* Whether `number`, one of those signals, is pending; takes it if it is. */
bool take_pending(int number);

/* Stops the launcher's process group with the stop signal `stop`, the launcher
   with it, and tells whether the launcher was stopped and has been continued
   since (a SIGCONT, blocked, then waits for it to take). The system stops no
   orphaned group, one that no shell could continue, with a stop of the
   terminal's; nor a launcher that received `stop` ignored or blocked. */
bool stop_own_group(int stop, const received_signals &came);

/* Passes the held signal or SIGTSTP that `info` tells of on to the process
   group `program`, where it comes from outside that group: from the terminal
   (its interrupt, quit and stop keys and its hangup, which reach the
   launcher's group where that group has the terminal), or from a process
   outside it (a supervisor, another terminal's kill). What the launcher's own
   writes raise (SIGPIPE, SIGXFSZ), its own limits and timers, and what a
   process of that group sends are held, as before. */
void pass_on(const siginfo_t &info, pid_t program);

/* Passes on, as pass_on does, each held signal that is pending now: what the
   shell sent its stopped job reaches the program before the program goes on,
   as a hangup does before the SIGCONT that follows it. */
void pass_on_pending(pid_t program);

typedef void (*signal_action)(int);

/* Sets `number`'s action to `action` with `flags`, blocking no other signal
   while a handler runs; `previous`, when given, reads as the default where the
   action could not be had. */
void set_signal_action(int number, signal_action action, int flags, struct sigaction *previous);

/* Becomes the program at `path`, with no argument but its path and the given
   environment, and every signal and the signal mask as the launcher received
   them, with none of the signals it holds left pending for the program; returns
   only when that fails, with errno, the mask as received and SIGCHLD held
   again. A held signal sent in the exec itself, after that last look, still
   reaches the program. */
void execute(const char *path, char *const *environment, const received_signals &came);

#endif
