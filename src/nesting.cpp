#include "nesting.h"
#include "file_reads.h"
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
    PID_LIMIT = 0x7fffffff,
    /* Each of the two files is compared in chunks of this many bytes. */
    COMPARED_CHUNK = 512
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
    file.size = static_cast<off_t>(status.st_size);
    return true;
}

bool identify_this_launcher(file_identity &self)
{
    return identify_executable(own_executable, self);
}

/* Whether the two open files hold the same bytes, up to `size` of them and to
   the end of both, read side by side a chunk at a time. */
static bool same_bytes(int one, int other, off_t size)
{
    unsigned char chunk[COMPARED_CHUNK], other_chunk[COMPARED_CHUNK];
    for (off_t compared = 0; compared <= size; compared += COMPARED_CHUNK) {
        size_t length = 0, other_length = 0;
        if (!read_up_to(one, chunk, sizeof chunk, length) ||
            !read_up_to(other, other_chunk, sizeof other_chunk, other_length) ||
            length != other_length || memcmp(chunk, other_chunk, length) != 0)
            return false;
        if (length < sizeof chunk)
            return true;
    }
    return false;
}

/* Whether the regular file at `path` holds the launcher's own bytes. Out of
   line, so that its buffers reach into the stack only when a file of the
   launcher's size is met, never on the waiting launcher's usual road. */
#ifdef __GNUC__
__attribute__((noinline))
#endif
static bool
holds_own_bytes(const char *path, off_t size)
{
    int file = open_regular_file(path);
    int own = file >= 0 ? open_regular_file(own_executable) : -1;
    bool same = own >= 0 && same_bytes(file, own, size);
    close_quietly(own);
    close_quietly(file);
    return same;
}

bool is_this_launcher(const char *path, const file_identity *self)
{
    struct stat program;
    if (self == NULL || stat(path, &program) != 0)
        return false;
    if (program.st_dev == self->device && program.st_ino == self->inode)
        return true;
    return static_cast<off_t>(program.st_size) == self->size && holds_own_bytes(path, self->size);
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

/* An ancestor that runs the launcher's own file, or a copy of it, means that a
   program (a wrapper script that starts the launcher again, say) has started
   it under itself, and it would nest launchers until memory runs out. On the
   device the ancestors are init and a shell, whose sizes are not the
   launcher's: no bytes of theirs are read. */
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
