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

/* A number's bound and a tenth of it, worked out before the run: the card's
   processor has no divide instruction. */
struct number_bound {
    unsigned long most, tenth;
};
static const number_bound pid_bound = {PID_LIMIT, PID_LIMIT / 10};
static const number_bound address_bound = {~0UL, ~0UL / 10};

/* Reads the decimal digits at `at` into `value`, and moves `at` past them;
   false for none, or for a number past `bound`. */
static bool read_decimal(const char *&at, const number_bound &bound, unsigned long &value)
{
    const char *first = at;
    value = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        unsigned long digit = static_cast<unsigned long>(*at - '0');
        if (value > bound.tenth || value * 10 > bound.most - digit)
            return false;
        value = value * 10 + digit;
    }
    return at != first;
}

/* Moves `at` past `count` fields, each ended by a blank; false where the line
   ends first. */
static bool skip_fields(const char *&at, int count)
{
    for (; count > 0; --count) {
        at = strchr(at, ' ');
        if (at == NULL)
            return false;
        ++at;
    }
    return true;
}

/* The size of the text in the rest of the line, from the parent's field on:
   its start and end addresses, the 23rd and 24th fields from there, the last
   one ended by a blank, so that a line cut short gives no size. */
static unsigned long text_size_in(const char *at)
{
    unsigned long start = 0, end = 0;
    bool read = skip_fields(at, TEXT_START_FIELD - PARENT_FIELD) &&
                read_decimal(at, address_bound, start) && *at++ == ' ' &&
                read_decimal(at, address_bound, end) && *at == ' ';
    return read && end > start ? end - start : 0;
}

pid_t parse_process_stat(const char *line, unsigned long &text_size)
{
    text_size = 0;
    const char *after = strrchr(line, ')');
    /* ") S PPID ...": a blank, the state, a blank, then the number. */
    if (after == NULL || after[1] != ' ' || after[2] == '\0' || after[3] != ' ')
        return no_process;
    const char *at = after + 4;
    unsigned long parent = 0;
    if (!read_decimal(at, pid_bound, parent))
        return no_process;
    text_size = text_size_in(after + 4);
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
   only an ancestor of that size, or of a size unknown (the fields read 0 where
   the system keeps them from the launcher, and an emulator may show its own),
   has its file looked at. The first process's stat is never read: it has no
   parent to go on to. On the device the ancestors are init and a shell, whose
   sizes are not the launcher's. */
bool started_under_itself(const file_identity &self)
{
    unsigned long own_text = 0;
    (void)read_process_stat(own_stat, own_text);
    pid_t ancestor = getppid();
    for (int step = 0; step < ANCESTOR_STEPS && ancestor > 0; ++step) {
        unsigned long text = 0;
        pid_t parent = no_process;
        if (ancestor != first_process) {
            char path[PROCESS_FILE_SIZE];
            (void)snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(ancestor));
            parent = read_process_stat(path, text);
        }
        bool may_be_a_copy = own_text == 0 || text == 0 || text == own_text;
        if (may_be_a_copy && runs_this_launcher(ancestor, self))
            return true;
        ancestor = parent;
    }
    return false;
}
