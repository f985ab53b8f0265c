#include "nesting.h"
#include "file_reads.h"
#include "function_attributes.h"
#include "system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum {
    /* How far up its ancestors the launcher looks for itself. */
    ANCESTOR_STEPS = 64,
    /* Enough of /proc/PID/stat to hold its first 28 fields: a command name of
       up to 64 bytes and 24 numbers of up to 20 digits, with room. */
    PROCESS_STAT_SIZE = 640,
    /* Fields of /proc/PID/stat, counted from 1: the parent's number, and the
       start of the text, which its end follows. */
    PARENT_FIELD = 4,
    TEXT_START_FIELD = 26,
    PROCESS_FILE_SIZE = 32, /* "/proc/", a process number, "/stat" or "/exe" */
    /* The largest number a pid_t holds. */
    PID_LIMIT = 0x7fffffff,
    /* Each of the two files is compared in chunks of this many bytes. */
    COMPARED_CHUNK = 512
};

static const pid_t no_process = 0;
static const pid_t first_process = 1;
static const char own_executable[] = "/proc/self/exe";
static const char own_stat[] = "/proc/self/stat";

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
static bool NOT_INLINED RARELY_RUN holds_own_bytes(const char *path, off_t size)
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

/* Reads the decimal digits at `at` into `value`; gives the first byte past
   them, or NULL for no digits, or for a number past `most`. Bounded with no
   division at run time, which the card's processor lacks. */
static const char *read_decimal(const char *at, unsigned long most, unsigned long &value)
{
    const char *first = at;
    unsigned long number = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        unsigned long digit = static_cast<unsigned long>(*at - '0');
        if (number > ~0UL / 10 || number * 10 > ~0UL - digit)
            return NULL;
        number = number * 10 + digit;
    }
    value = number;
    return at != first && number <= most ? at : NULL;
}

/* Gives the first byte past `count` more blanks, or NULL where the line ends
   first. */
static const char *after_fields(const char *at, int count)
{
    for (; at != NULL && count > 0; --count) {
        at = strchr(at, ' ');
        if (at != NULL)
            ++at;
    }
    return at;
}

pid_t parse_process_stat(const char *line, unsigned long &text_size)
{
    text_size = 0;
    const char *at = strrchr(line, ')');
    /* ") S PPID ...": a blank, the state, a blank, then the number. */
    if (at == NULL || at[1] != ' ' || at[2] == '\0' || at[3] != ' ')
        return no_process;
    unsigned long parent = 0, start = 0, end = 0;
    at = read_decimal(at + 4, PID_LIMIT, parent);
    if (at == NULL)
        return no_process;
    /* The text's end is ended by a blank, so that a line cut short gives no
       size. */
    at = after_fields(at, TEXT_START_FIELD - PARENT_FIELD);
    if (at != NULL)
        at = read_decimal(at, ~0UL, start);
    if (at != NULL && *at == ' ')
        at = read_decimal(at + 1, ~0UL, end);
    if (at != NULL && *at == ' ' && end > start)
        text_size = end - start;
    return static_cast<pid_t>(parent);
}

/* Reads the stat file at `path`: gives the parent's number, or 0 when it
   cannot be read, and the text's size in `text_size`, or 0 when unknown. */
static pid_t read_process_stat(const char *path, unsigned long &text_size)
{
    text_size = 0;
    int stat_file = open(path, O_RDONLY);
    if (stat_file < 0)
        return no_process;
    char line[PROCESS_STAT_SIZE];
    ssize_t got = read_once(stat_file, line, sizeof line - 1);
    close_quietly(stat_file);
    if (got <= 0)
        return no_process;
    line[got] = '\0';
    return parse_process_stat(line, text_size);
}

/* The parent of the ancestor `pid`, and its text's size in `text_size`, as
   read_process_stat gives them; none for the first process. */
static pid_t ancestor_stat(pid_t pid, unsigned long &text_size)
{
    text_size = 0;
    if (pid == first_process)
        return no_process;
    char path[PROCESS_FILE_SIZE];
    (void)snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    return read_process_stat(path, text_size);
}

/* Whether the ancestor `pid` runs the launcher's own file, or a copy of it. */
static bool runs_this_launcher(pid_t pid, const file_identity &self)
{
    char link[PROCESS_FILE_SIZE];
    (void)snprintf(link, sizeof link, "/proc/%d/exe", static_cast<int>(pid));
    return is_this_launcher(link, &self);
}

/* An ancestor that runs the launcher's own file, or a copy of it, means that a
   program (a wrapper script that starts the launcher again, say) has started
   it under itself, and it would nest launchers until memory runs out. A copy
   runs a text of the launcher's own size, which each ancestor's stat gives:
   only an ancestor of that size, or of a size unknown, has its file looked at.
   A size is unknown where the system keeps the fields from the launcher (they
   read 1 and 1), and where an emulator shows zeros of its own. The first
   process's stat is never read: it has no parent to go on to. On the device
   the ancestors are init and a shell, whose sizes are not the launcher's. */
bool started_under_itself(const file_identity &self)
{
    /* The launcher's own stat is read once an ancestor's text size is known
       to compare it with: never where the first process started the
       launcher. */
    unsigned long own_text = 0;
    bool own_read = false;
    pid_t ancestor = getppid();
    for (int step = 0; step < ANCESTOR_STEPS && ancestor > 0; ++step) {
        unsigned long text;
        pid_t parent = ancestor_stat(ancestor, text);
        if (text != 0 && !own_read) {
            (void)read_process_stat(own_stat, own_text);
            own_read = true;
        }
        bool may_be_a_copy = text == 0 || own_text == 0 || text == own_text;
        if (may_be_a_copy && runs_this_launcher(ancestor, self))
            return true;
        ancestor = parent;
    }
    return false;
}
