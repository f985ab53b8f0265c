/* A game that is a wrapper for the launcher beside it, as a packager might
   name in launcher.conf: it starts ./launcher.gpe again, in its place (its
   name ends in "-exec") or as a child it waits for. Named "-copy", it starts a
   copy of the launcher in its place, as a renamed launcher beside the zip's
   own is on a card: it copies ./launcher.gpe to ./copy.gpe first. Should that
   copy start it again, it says so and ends, rather than nest without end. */
#include <fcntl.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "calls.h"

static void run_launcher(char *path, char **envp)
{
    char *arguments[] = {path, 0};
    execve(path, arguments, envp);
    put(STDOUT_FILENO, "rerunner: could not start the launcher\n");
    _exit(127);
}

static int ends_with(const char *name, const char *end)
{
    size_t length = strlen(name), end_length = strlen(end);
    return length >= end_length && strncmp(name + length - end_length, end, end_length + 1) == 0;
}

/* Copies ./launcher.gpe to a new ./copy.gpe; false where the copy is there
   already. */
static int copy_launcher(void)
{
    int copy = open("copy.gpe", O_WRONLY | O_CREAT | O_EXCL, 0755);
    if (copy < 0)
        return 0;
    int launcher = open("launcher.gpe", O_RDONLY);
    if (launcher >= 0) {
        static char chunk[4096];
        ssize_t got;
        while ((got = read(launcher, chunk, sizeof chunk)) > 0)
            if (write(copy, chunk, (size_t)got) != got)
                break;
        close(launcher);
    }
    close(copy);
    return 1;
}

int main(int argc, char **argv, char **envp)
{
    char launcher[] = "./launcher.gpe", copy[] = "./copy.gpe";
    const char *name = argc > 0 ? argv[0] : "";
    if (ends_with(name, "-copy")) {
        if (!copy_launcher()) {
            put(STDOUT_FILENO, "rerunner: started again\n");
            return 3;
        }
        run_launcher(copy, envp);
    }
    if (ends_with(name, "-exec"))
        run_launcher(launcher, envp);
    pid_t child = fork();
    if (child == 0)
        run_launcher(launcher, envp);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return 126;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
