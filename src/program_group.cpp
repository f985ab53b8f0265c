#include "program_group.h"
#include "function_attributes.h"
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
    found.group = getpgrp();
    for (int fd = 0; fd < STANDARD_STREAMS; ++fd) {
        pid_t foreground = tcgetpgrp(fd);
        if (foreground >= 0) {
            found.fd = fd;
            found.ours = foreground == found.group;
            return;
        }
    }
}

/* Makes `group` the terminal's foreground. A process outside the foreground
   that asks so gets SIGTTOU, which would stop it: it is ignored for the call
   and then set back as it was. */
static void RARELY_RUN hand_terminal_to(int fd, pid_t group)
{
    struct sigaction previous;
    set_signal_action(SIGTTOU, SIG_IGN, 0, &previous);
    (void)tcsetpgrp(fd, group);
    (void)sigaction(SIGTTOU, &previous, NULL);
}

/* Whether the launcher's group has the terminal's foreground; asked of its
   child too, whose own group its parent may have set already where vfork
   is a fork (an emulator's). */
static bool has_the_foreground(const terminal &found)
{
    return tcgetpgrp(found.fd) == found.group;
}

/* The launcher's group may have lost the foreground since the launcher looked
   (it was started in the background by a shell's job that has just ended,
   `sh -c 'launcher &'`, and the shell has taken the terminal back): it is
   looked at again, for the program's group must not take the terminal from
   the shell. */
void enter_own_group(const terminal &found)
{
    bool hand_over = found.ours && has_the_foreground(found);
    (void)setpgid(0, 0);
    if (hand_over)
        hand_terminal_to(found.fd, getpgrp());
}

void set_program_group(pid_t program)
{
    /* Fails once the child has started the program, by when it has set it. */
    (void)setpgid(program, program);
}

/* The program goes on: where the launcher's group has the terminal (the shell
   gave it the terminal with fg), with the terminal, which then goes back to
   that group at the end. */
static void RARELY_RUN go_on(pid_t program, terminal &found)
{
    if (has_the_foreground(found)) {
        found.ours = true;
        hand_terminal_to(found.fd, program);
    }
    (void)kill(-program, SIGCONT);
}

/* The program was stopped from the terminal by `stop`. A read or a write of
   the terminal from outside its foreground, while the launcher's group has it
   (the shell's fg of a job running in the background sends no SIGCONT), only
   tells that the program is due the terminal: it goes on with it. Otherwise
   the launcher's group, the shell's job, stops by the same signal, with the
   terminal back where it goes back to that group, until the shell continues
   it; the shell takes the terminal when its job stops, and gives it back with
   fg. What the job was sent meanwhile reaches the program before it goes on.
   A launcher that cannot stop (no shell could continue its group: the system
   stops no orphaned group so) leaves the program as the system would have
   left it in the launcher's group: going on, where the launcher's group has
   the terminal; elsewhere, unable to use the terminal, it is sent SIGHUP and
   SIGCONT, as the system sends them to a stopped group that nobody can
   continue any more, once. A program that stops again after that is left so,
   for someone to continue or end; the launcher does not spin on it. */
static void RARELY_RUN stop_with(pid_t program, int stop, const received_signals &came,
                                 terminal &found, bool &hung_up)
{
    if (stop != SIGTSTP && has_the_foreground(found)) {
        go_on(program, found);
        return;
    }
    take_terminal_back(found);
    if (stop_own_group(stop, came)) {
        found.ours = false;
        pass_on_pending(program);
        go_on(program, found);
    } else if (has_the_foreground(found)) {
        go_on(program, found);
    } else if (!hung_up) {
        hung_up = true;
        (void)kill(-program, SIGHUP);
        (void)kill(-program, SIGCONT);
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
            /* The shell continued the launcher: fg, or bg. */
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
            stop_with(program, WSTOPSIG(status), came, found, hung_up);
    }
}

/* The terminal is taken back from a group of the game's, never from the
   session's leader, the shell at its prompt: it holds the terminal once its
   job has ended as far as it can see (the shell that started the launcher in
   the background, `sh -c 'launcher &'`, and ended), and no other group does
   but its jobs, which it gives the terminal only while the launcher's is
   stopped or in the background. */
void take_terminal_back(const terminal &found)
{
    pid_t foreground = found.ours ? tcgetpgrp(found.fd) : 0;
    if (foreground > 0 && foreground != found.group && foreground != getsid(0))
        hand_terminal_to(found.fd, found.group);
}
