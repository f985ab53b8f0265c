/* The floor of the bench boot: the smallest launcher on the card's runtime that
   does the launcher's job, and nothing more. It reads the name in
   launcher.conf, opens the log, makes the child (by vfork, the runtime's one
   way, as the launcher does), stands both streams on the log, writes the banner
   and starts the program with the library path; then it waits, writes the end
   line, syncs and becomes the menu. It checks nothing and holds no signal. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#define MENU_PATH MENU_DIR "/gp2xmenu"

enum { NAME_SIZE = 256, PATH_SIZE = 100, LINE_SIZE = 160, ENVIRONMENT_SIZE = 64 };

static const char library_name[] = "LD_LIBRARY_PATH=";
static char library[] = "LD_LIBRARY_PATH=./Corvelane";

static int is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/* The first word of launcher.conf, from its first read. */
static int read_name(char *name)
{
    int conf = open("launcher.conf", O_RDONLY);
    if (conf < 0)
        return -1;
    ssize_t got = read(conf, name, NAME_SIZE - 1);
    close(conf);
    if (got <= 0)
        return -1;
    ssize_t length = 0;
    while (length < got && !is_blank(name[length]))
        ++length;
    name[length] = '\0';
    return length > 0 ? 0 : -1;
}

/* The launcher's environment without its library path, then the card's own;
   the table holds the bench's, and would cut a longer one short. */
static void program_environment(char **environment)
{
    size_t used = 0;
    for (char **entry = environ; *entry && used < ENVIRONMENT_SIZE - 2; ++entry)
        if (strncmp(*entry, library_name, sizeof library_name - 1) != 0)
            environment[used++] = *entry;
    environment[used++] = library;
    environment[used] = 0;
}

int main(void)
{
    static char name[NAME_SIZE], log_path[NAME_SIZE + 16], path[PATH_SIZE], banner[LINE_SIZE];
    static char *environment[ENVIRONMENT_SIZE];
    if (read_name(name) != 0 || getcwd(path, sizeof path) == NULL)
        return 1;
    size_t directory = strlen(path);
    (void)snprintf(path + directory, sizeof path - directory, "/%s", name);
    (void)snprintf(log_path, sizeof log_path, "%s_launcher.log", name);
    /* A path of at most 99 bytes: the banner fits. */
    int length = snprintf(banner, sizeof banner,
                          "[ Starting\xC2\xA0]---{ %s }-----------------------\n", path);
    program_environment(environment);
    int log = open(log_path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0666);
    char *arguments[] = {path, 0};
    pid_t child = vfork();
    if (child == 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        (void)write(STDOUT_FILENO, banner, (size_t)length);
        execve(path, arguments, environment);
        (void)write(STDOUT_FILENO, "FAILED !\n", 9);
        _exit(1);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child) {
        char line[LINE_SIZE];
        length =
            snprintf(line, sizeof line, "Program ended with exit status %d\n", WEXITSTATUS(status));
        (void)write(log, line, (size_t)length);
    }
    close(log);
    sync();
    (void)chdir(MENU_DIR);
    char *menu[] = {MENU_PATH, 0};
    execve(MENU_PATH, menu, environ);
    return 1;
}
