/* The program's own process group, and the launcher's wait for it. In the
   launcher's group, whatever the program or a child it leaves behind sends
   "its group" (a script's `trap "kill 0" EXIT` run late) would reach the menu,
   which the launcher becomes in that group. So the launcher stands between the
   program and whoever started it, and keeps the program that one's job: it
   passes on what comes from outside, and on a terminal (a PC's) the program's
   group has the foreground wherever the launcher's has it, and a stop of the
   program from the terminal stops the launcher's group, the shell's job, too.
   Without a terminal, as on the device, nothing is done about terminals. */
#ifndef PROGRAM_GROUP_H
#define PROGRAM_GROUP_H

#include "held_signals.h"

#include <sys/types.h>

/* The launcher's controlling terminal, where one of its standard streams is it. */
struct terminal {
    int fd;      /* that stream, or -1 for none */
    bool ours;   /* whether the launcher's group is the one the terminal goes back to */
    pid_t group; /* the launcher's group, which its child leaves for one of its own */
};

/* Finds the terminal: the first standard stream that is the launcher's
   controlling terminal, and whether the launcher's group has its foreground. */
void find_terminal(terminal &found);

/* The child's side, first of all: a process group of its own, which has the
   terminal's foreground where the launcher's group has it. */
void enter_own_group(const terminal &found);

/* The parent's side: the same group set from without, so that it stands
   whichever of the two runs first. */
void set_program_group(pid_t program);

/* Waits for the end of `program`: its status in `status`, or false when it
   cannot be had. Meanwhile each held signal from outside the program's group
   is passed on to it. On a terminal, a stop of the program from the terminal
   (Ctrl-Z, or a read or a write of it from outside its foreground) stops the
   launcher's group with the same signal, for the shell to see its job stopped;
   once the shell continues the launcher (fg or bg), the launcher hands the
   terminal to the program where its own group has it, and continues the
   program. */
bool wait_for_program(pid_t program, int &status, const received_signals &came, terminal &found);

/* Gives the terminal's foreground back to the launcher's group, after the
   program's end and before the menu, where the terminal goes back to it and
   some group of the program's has it, not the shell itself. */
void take_terminal_back(const terminal &found);

#endif
