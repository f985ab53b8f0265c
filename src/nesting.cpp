#include "nesting.h"
#include "system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum {
    /* How far up its ancestors the launcher looks for itself. */
    ANCESTOR_STEPS = 64,
    /* Enough of /proc/PID/stat to hold the command name and the parent's number. */
    PROCESS_STAT_SIZE = 256,
    PROCESS_FILE_SIZE = 32, /* "/proc/", a process number, "/stat" or "/exe" */
    /* The largest number a pid_t holds. */
    PID_LIMIT = 0x7fffffff
};

static const pid_t no_process = 0;
static const char own_executable[] = "/proc/self/exe";

/* Identifies the executable file that a /proc link names. It is opened rather
   than looked up, so that an emulator or valgrind running the launcher gives
   the launcher's file, not its own; a file that cannot be opened (an
   execute-only one) is looked up instead. */
static bool identify_executable(const char *link, file_identity &file)
{
    struct stat status;
    int exe = open(link, O_RDONLY);
    bool known = exe >= 0 ? fstat(exe, &status) == 0 : stat(link, &status) == 0;
    close_quietly(exe);
    if (!known)
        return false;
    file.device = status.st_dev;
    file.inode = status.st_ino;
    return true;
}

bool identify_this_launcher(file_identity &self)
{
    return identify_executable(own_executable, self);
}

bool is_this_launcher(const char *path, const file_identity *self)
{
    struct stat program;
    if (self == NULL || stat(path, &program) != 0)
        return false;
    return program.st_dev == self->device && program.st_ino == self->inode;
}

pid_t parent_in_process_stat(const char *line)
{
    const char *after = strrchr(line, ')');
    /* ") S PPID ...": a blank, the state, a blank, then the number. */
    if (after == NULL || after[1] != ' ' || after[2] == '\0' || after[3] != ' ')
        return no_process;
    /* Bounded before each step, with no division, which the card's processor
       lacks. */
    unsigned long parent = 0;
    for (const char *digit = after + 4; *digit >= '0' && *digit <= '9'; ++digit) {
        unsigned long value = static_cast<unsigned long>(*digit - '0');
        if (parent > PID_LIMIT / 10 || parent * 10 > PID_LIMIT - value)
            return no_process;
        parent = parent * 10 + value;
    }
    return static_cast<pid_t>(parent);
}

/* The parent of process `pid`, or 0 when it cannot be read. */
static pid_t parent_of(pid_t pid)
{
    char path[PROCESS_FILE_SIZE];
    (void)snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    int stat_file = open(path, O_RDONLY);
    if (stat_file < 0)
        return no_process;
    char line[PROCESS_STAT_SIZE];
    ssize_t got = read_once(stat_file, line, sizeof line - 1);
    close_quietly(stat_file);
    if (got <= 0)
        return no_process;
    line[got] = '\0';
    return parent_in_process_stat(line);
}

/* An ancestor that runs the launcher's own file means that a program (a wrapper
   script that starts the launcher again, say) has started it under itself, and
   it would nest launchers until memory runs out. */
bool started_under_itself(const file_identity &self)
{
    pid_t ancestor = getppid();
    for (int step = 0; step < ANCESTOR_STEPS && ancestor > 0; ++step) {
        char link[PROCESS_FILE_SIZE];
        (void)snprintf(link, sizeof link, "/proc/%d/exe", static_cast<int>(ancestor));
        if (is_this_launcher(link, &self))
            return true;
        ancestor = parent_of(ancestor);
    }
    return false;
}
