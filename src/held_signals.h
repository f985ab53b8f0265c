/* The signals the launcher holds off from the start of its own code to each
   exec, so that nothing the program sends its group, or the launcher, ends the
   launcher before the log is ended, synced and the menu is back. */
#ifndef HELD_SIGNALS_H
#define HELD_SIGNALS_H

/* How SIGCHLD came, which the launcher changes for its wait and gives back as
   it came. Every other signal it holds off gets back to the program and the
   menu by itself, through the exec. The caller keeps it in main's frame, on the
   waiting launcher's own stack page, rather than beside the child's
   environment table. */
struct received_signals {
    bool child_signal_ignored;
};

/* Holds off every signal whose default would end the launcher and that can be
   held, leaving ignored those that came ignored, and takes SIGCHLD as the
   default for the wait; tells in `came` how SIGCHLD came. */
void hold_signals(received_signals &came);

/* Becomes the program at `path`, with no argument but its path and the given
   environment, and every signal as the launcher received it; returns only when
   that fails, with errno, and SIGCHLD held again. */
void execute(const char *path, char *const *environment, const received_signals &came);

#endif
