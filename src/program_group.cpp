#include "program_group.h"
#include "held_signals.h"
#include "system_calls.h"

#include <signal.h>
#include <stddef.h>
#include <sys/wait.h>
#include <unistd.h>

bool keeps_the_terminal()
{
    pid_t foreground = tcgetpgrp(STDIN_FILENO);
    return foreground > 0 && foreground == getpgrp();
}

/* Makes `group` the terminal's foreground. A process outside the foreground
   that asks so gets SIGTTOU, which would stop it: it is ignored for the call
   and then set back as it was. */
static void hand_terminal_to(pid_t group)
{
    struct sigaction previous;
    set_signal_action(SIGTTOU, SIG_IGN, 0, &previous);
    (void)tcsetpgrp(STDIN_FILENO, group);
    (void)sigaction(SIGTTOU, &previous, NULL);
}

void enter_own_group(bool had_terminal)
{
    (void)setpgid(0, 0);
    if (had_terminal)
        hand_terminal_to(getpgrp());
}

void set_program_group(pid_t program)
{
    /* Fails once the child has started the program, by when it has set it. */
    (void)setpgid(program, program);
}

/* Takes the terminal's foreground back while the program's group has it: one
   that a shell has given to another job meanwhile is not the launcher's to
   take. */
static void take_back_from(pid_t program)
{
    if (tcgetpgrp(STDIN_FILENO) == program)
        hand_terminal_to(getpgrp());
}

/* The program was stopped from the terminal by `stop`: so is the launcher's
   group, by the same signal, with the terminal back, until a shell continues
   it (`fg`, which gives it the terminal again, or `bg`). Where no shell could
   (the group is orphaned), the system does not stop it, as it did not stop the
   program in the launcher's group before, and the program goes on at once. */
static void stop_with(pid_t program, int stop)
{
    take_back_from(program);
    (void)kill(0, stop);
    if (keeps_the_terminal())
        hand_terminal_to(program);
    (void)kill(-program, SIGCONT);
}

/* Of the stop signals, all but SIGSTOP come from the terminal: Ctrl-Z, and a
   read or a write of it from outside its foreground. */
bool wait_for_program(pid_t program, int &status, bool had_terminal)
{
    while (wait_for(program, status, had_terminal ? WUNTRACED : 0)) {
        if (!WIFSTOPPED(status))
            return true;
        if (WSTOPSIG(status) != SIGSTOP)
            stop_with(program, WSTOPSIG(status));
    }
    return false;
}

void take_terminal_back(pid_t program, bool had_terminal)
{
    if (had_terminal && program > 0)
        take_back_from(program);
}
