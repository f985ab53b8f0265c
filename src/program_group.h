/* The program's own process group. In the launcher's group, whatever the
   program or a child it leaves behind sends "its group" (a script's
   `trap "kill 0" EXIT` run late) would reach the menu, which the launcher
   becomes in that group. Where the launcher stands in its terminal's
   foreground, the program's group takes the foreground for the run, so that
   Ctrl-C and the terminal's input reach the game as before, and the launcher
   takes it back before the menu. Without a terminal, as on the device,
   nothing is done about terminals. */
#ifndef PROGRAM_GROUP_H
#define PROGRAM_GROUP_H

#include <sys/types.h>

/* Whether standard input is the launcher's controlling terminal and its
   foreground process group is the launcher's. */
bool keeps_the_terminal();

/* The child's side, first of all: a process group of its own, and the
   terminal's foreground where the launcher `had_terminal`. */
void enter_own_group(bool had_terminal);

/* The parent's side: the same group set from without, so that it stands
   whichever of the two runs first. */
void set_program_group(pid_t program);

/* Waits for the end of `program` as wait_for does. Where the launcher handed
   it the terminal, a stop from the terminal (Ctrl-Z) that stops the program
   stops the launcher too, as it stopped both in one group: the launcher takes
   the terminal back and stops its own group, for the shell to see its job
   stopped; once continued, it hands the terminal on again if it has it, and
   continues the program. */
bool wait_for_program(pid_t program, int &status, bool had_terminal);

/* Takes the terminal's foreground back for the launcher's group from the
   program's, after the program's end and before the menu, where the launcher
   `had_terminal` and the program's group still has it. */
void take_terminal_back(pid_t program, bool had_terminal);

#endif
