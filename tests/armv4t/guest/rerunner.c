/* A game that is a wrapper for the launcher beside it, as a packager might
   name in launcher.conf: it starts ./launcher.gpe again, in its place (its
   name ends in "-exec") or as a child it waits for. */
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "calls.h"

static void run_launcher(char **envp)
{
    char path[] = "./launcher.gpe";
    char *arguments[] = {path, 0};
    execve(path, arguments, envp);
    put(STDOUT_FILENO, "rerunner: could not start the launcher\n");
    _exit(127);
}

int main(int argc, char **argv, char **envp)
{
    size_t length = argc > 0 ? strlen(argv[0]) : 0;
    if (length >= 5 && strncmp(argv[0] + length - 5, "-exec", 6) == 0)
        run_launcher(envp);
    pid_t launcher = fork();
    if (launcher == 0)
        run_launcher(envp);
    int status = 0;
    if (launcher < 0 || waitpid(launcher, &status, 0) != launcher)
        return 126;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
