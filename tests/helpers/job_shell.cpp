// Stands in for a shell with job control on the terminal that is its standard
// input: runs its arguments as a job in a process group of its own, in the
// terminal's foreground. When the job stops, it says "job_shell: stopped" on
// its standard error, takes the terminal back, and continues the job in the
// foreground again, as `fg` does. Ends with the job's status, or 128 and the
// signal that ended it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

// A process outside the terminal's foreground that sets it gets SIGTTOU,
// which would stop it.
void give_terminal_to(pid_t group)
{
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(0, group);
    signal(SIGTTOU, SIG_DFL);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        give_terminal_to(getpgrp());
        execv(argv[1], argv + 1);
        _exit(127);
    }
    setpgid(job, job);
    give_terminal_to(job);
    for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) != job)
            return 126;
        if (WIFEXITED(status))
            return WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            return 128 + WTERMSIG(status);
        give_terminal_to(getpgrp());
        static const char stopped[] = "job_shell: stopped\n";
        (void)write(2, stopped, std::strlen(stopped));
        give_terminal_to(job);
        kill(-job, SIGCONT);
    }
}
