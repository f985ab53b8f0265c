#include "launch_settings.h"
#include "file_reads.h"
#include "function_attributes.h"
#include "system_calls.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const char settings_file[] = "launcher.conf";
static const char log_suffix[] = "_launcher.log";

const char absolute_name_hint[] =
    "(the name in launcher.conf is a file of this directory, not a path)";
const char path_too_long_format[] = "%s: %s is %u bytes%s";
const char path_too_long[] = "Program path is longer than 99 bytes";
const char shorter_path[] = "; move the game to a shorter path\n";
const char failed_start_format[] = "Could not start %s: %s\n";

enum { CHUNK_SIZE = 512 };

/* The longest name must fit the log path buffer with "./", the suffix and its zero. */
typedef char log_path_fits[LOG_PATH_SIZE >= 2 + NAME_SIZE - 1 + sizeof log_suffix ? 1 : -1];

/* The blanks that end a word, as the C locale's isspace sees them. */
static bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/* A word has ended at a blank or at the end of the file. */
static name_status end_of_word(char *name, size_t length)
{
    if (length == 0)
        return NAME_MISSING;
    name[length] = '\0';
    return NAME_READ;
}

/* Takes one byte into the word, or refuses the word. */
static name_status take_byte(char *name, size_t &length, char c)
{
    if (c == '\0')
        return NAME_HAS_ZERO;
    if (length == NAME_SIZE - 1)
        return NAME_TOO_LONG;
    name[length++] = c;
    return NAME_READ;
}

name_status read_name_from(int conf, char *name, bool to_word_end)
{
    char chunk[CHUNK_SIZE];
    size_t length = 0;
    /* Bytes of the file's start that matched the byte-order mark so far; once
       it is whole or broken, it is no longer looked for. */
    size_t mark_matched = 0;
    bool looking_for_mark = true;
    for (;;) {
        ssize_t got = read_once(conf, chunk, to_word_end ? 1 : sizeof chunk);
        if (got < 0)
            return NAME_UNREADABLE;
        for (ssize_t i = 0; i < got; ++i) {
            char c = chunk[i];
            if (looking_for_mark) {
                if (c == byte_order_mark[mark_matched]) {
                    looking_for_mark = ++mark_matched < BYTE_ORDER_MARK_LENGTH;
                    continue;
                }
                /* Not a mark after all: the bytes it matched start the word. */
                looking_for_mark = false;
                for (size_t m = 0; m < mark_matched; ++m)
                    take_byte(name, length, byte_order_mark[m]);
            }
            if (is_blank(c)) {
                if (length > 0)
                    return end_of_word(name, length);
                continue;
            }
            name_status taken = take_byte(name, length, c);
            if (taken != NAME_READ)
                return taken;
        }
        if (got == 0) {
            if (looking_for_mark)
                for (size_t m = 0; m < mark_matched; ++m)
                    take_byte(name, length, byte_order_mark[m]);
            return end_of_word(name, length);
        }
    }
}

name_status read_program_name(char *name, char *next_word)
{
    int conf = open_regular_file(settings_file);
    if (conf < 0)
        return NAME_UNREADABLE;
    name_status status = read_program_name_from(conf, name, next_word);
    close_quietly(conf);
    return status;
}

name_status read_program_name_from(int conf, char *name, char *next_word)
{
    name_status status = read_name_from(conf, name, next_word != NULL);
    if (next_word != NULL &&
        (status != NAME_READ || read_name_from(conf, next_word, true) != NAME_READ))
        next_word[0] = '\0';
    return status;
}

const char *RARELY_RUN name_failure_line(name_status status)
{
    switch (status) {
    case NAME_MISSING:
        return "No program name in launcher.conf\n";
    case NAME_TOO_LONG:
        return "Program name in launcher.conf is longer than 255 bytes\n";
    case NAME_HAS_ZERO:
        return "Program name in launcher.conf holds a zero byte\n";
    default:
        return "Could not read launcher.conf\n";
    }
}

void log_path_for(const char *name, char *log_path)
{
    /* A name of at most 255 bytes always fits with "./" and the suffix. */
    (void)snprintf(log_path, LOG_PATH_SIZE, "%s%s%s", name[0] == '/' ? "./" : "", name, log_suffix);
}

path_status program_path_for(const char *name, char *program_path)
{
    /* A directory too long for the buffer gives ERANGE; one past the longest
       path the kernel names (a page), ENAMETOOLONG, where no C library walks
       up the directories for it as glibc does. Either is too long. */
    if (getcwd(program_path, PROGRAM_PATH_SIZE) == NULL)
        return errno == ERANGE || errno == ENAMETOOLONG ? PATH_TOO_LONG : PATH_NO_DIRECTORY;
    size_t directory = strlen(program_path);
    size_t length = strlen(name);
    if (directory + 1 + length >= PROGRAM_PATH_SIZE)
        return PATH_TOO_LONG;
    program_path[directory] = '/';
    memcpy(program_path + directory + 1, name, length + 1);
    return PATH_FORMED;
}

/* Whether `entry` begins with the first `length` bytes of `prefix`; its zero
   ends the comparison like any other byte that differs. */
static bool starts_with(const char *entry, const char *prefix, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (entry[i] != prefix[i])
            return false;
    return true;
}

bool program_environment(char *const *received, char *setting, char **environment, size_t size)
{
    const char *equals = strchr(setting, '=');
    size_t prefix = equals == NULL ? strlen(setting) : static_cast<size_t>(equals - setting) + 1;
    if (size < 2)
        return false;
    size_t used = 0;
    for (char *const *entry = received; *entry != NULL; ++entry) {
        if (starts_with(*entry, setting, prefix))
            continue;
        /* This entry, then the setting and the closing null. */
        if (used + 3 > size)
            return false;
        environment[used++] = *entry;
    }
    environment[used++] = setting;
    environment[used] = NULL;
    return true;
}
