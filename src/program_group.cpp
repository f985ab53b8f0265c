#include "program_group.h"
#include "held_signals.h"
#include "system_calls.h"

#include <signal.h>
#include <stddef.h>
#include <sys/wait.h>
#include <unistd.h>

enum { STANDARD_STREAMS = 3, NO_TERMINAL = -1 };

/* Any of the three streams: a game started with its input from /dev/null
   still has the terminal on its output, and may read /dev/tty. */
void find_terminal(terminal &found)
{
    found.fd = NO_TERMINAL;
    found.ours = false;
    for (int fd = 0; fd < STANDARD_STREAMS; ++fd) {
        pid_t foreground = tcgetpgrp(fd);
        if (foreground >= 0) {
            found.fd = fd;
            found.ours = foreground == getpgrp();
            return;
        }
    }
}

/* Makes `group` the terminal's foreground. A process outside the foreground
   that asks so gets SIGTTOU, which would stop it: it is ignored for the call
   and then set back as it was. */
static void hand_terminal_to(int fd, pid_t group)
{
    struct sigaction previous;
    set_signal_action(SIGTTOU, SIG_IGN, 0, &previous);
    (void)tcsetpgrp(fd, group);
    (void)sigaction(SIGTTOU, &previous, NULL);
}

static bool has_the_foreground(const terminal &found)
{
    return tcgetpgrp(found.fd) == getpgrp();
}

void enter_own_group(const terminal &found)
{
    (void)setpgid(0, 0);
    if (found.ours)
        hand_terminal_to(found.fd, getpgrp());
}

void set_program_group(pid_t program)
{
    /* Fails once the child has started the program, by when it has set it. */
    (void)setpgid(program, program);
}

/* The launcher has been continued (fg, bg, or a SIGCONT from elsewhere): the
   program goes on too, with the terminal where the launcher's group has it,
   which then goes back to that group at the end. */
static void go_on(pid_t program, terminal &found)
{
    if (has_the_foreground(found)) {
        found.ours = true;
        hand_terminal_to(found.fd, program);
    }
    (void)kill(-program, SIGCONT);
}

/* Stops the launcher's group with `stop`, and tells whether it stopped and has
   been continued since: a SIGCONT, blocked, then waits for the launcher to
   take it. The system stops no orphaned group, one that no shell could
   continue, with a stop of the terminal's; nor a launcher that holds `stop`
   off as it came. */
static bool stopped_with(int stop)
{
    (void)take_pending(SIGCONT); /* an earlier one, which told of no stop */
    (void)kill(0, stop);
    return take_pending(SIGCONT);
}

/* The program was stopped from the terminal and the launcher's group could not
   be stopped with it. In the launcher's group the program would not have
   stopped either: where that group has the foreground, the program gets it and
   goes on. Elsewhere the program cannot use the terminal: it is sent SIGHUP
   and SIGCONT, as the system sends them to a stopped group that nobody can
   continue any more, once. A program that stops again after that is left so,
   for someone to continue or end; the launcher does not spin on it. */
static void go_on_unstopped(pid_t program, terminal &found, bool &hung_up)
{
    if (has_the_foreground(found)) {
        hand_terminal_to(found.fd, program);
        (void)kill(-program, SIGCONT);
    } else if (!hung_up) {
        hung_up = true;
        (void)kill(-program, SIGHUP);
        (void)kill(-program, SIGCONT);
    }
}

/* The program was stopped from the terminal by `stop`: so is the launcher's
   group, by the same signal, with the terminal back where it goes back to the
   launcher's group, until a shell continues it. The shell takes the terminal
   when its job stops; it is the launcher's again only once the shell gives it
   back (fg). */
static void stop_with(pid_t program, int stop, terminal &found, bool &hung_up)
{
    take_terminal_back(found);
    if (stopped_with(stop)) {
        found.ours = false;
        go_on(program, found);
    } else {
        go_on_unstopped(program, found, hung_up);
    }
}

/* The program's end or stop is told by SIGCHLD; of the stop signals, all but
   SIGSTOP come from the terminal: Ctrl-Z, and a read or a write of it from
   outside its foreground. Stops are looked for only on a terminal. */
bool wait_for_program(pid_t program, int &status, const received_signals &came, terminal &found)
{
    int stops = found.fd != NO_TERMINAL ? WUNTRACED : 0;
    bool hung_up = false;
    for (;;) {
        siginfo_t info;
        int number = next_signal(came, info);
        if (number < 0)
            return wait_for(program, status, 0) == program;
        if (number == SIGCONT) {
            if (stops != 0)
                go_on(program, found);
            continue;
        }
        if (number != SIGCHLD) {
            pass_on(info, program);
            continue;
        }
        pid_t changed = wait_for(program, status, WNOHANG | stops);
        if (changed < 0)
            return false;
        if (changed == 0)
            continue;
        if (!WIFSTOPPED(status))
            return true;
        if (WSTOPSIG(status) != SIGSTOP)
            stop_with(program, WSTOPSIG(status), found, hung_up);
    }
}

void take_terminal_back(const terminal &found)
{
    if (found.ours && !has_the_foreground(found))
        hand_terminal_to(found.fd, getpgrp());
}
