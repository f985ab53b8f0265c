#include "launch_settings.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const char settings_file[] = "launcher.conf";
static const char log_suffix[] = "_launcher.log";

enum { CHUNK_SIZE = 512 };

/* The longest name must fit the log path buffer with the suffix and its zero. */
typedef char log_path_fits[LOG_PATH_SIZE >= NAME_SIZE - 1 + sizeof log_suffix ? 1 : -1];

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

name_status read_name_from(int conf, char *name)
{
    char chunk[CHUNK_SIZE];
    size_t length = 0;
    for (;;) {
        ssize_t got = read(conf, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return NAME_UNREADABLE;
        if (got == 0)
            return end_of_word(name, length);
        for (ssize_t i = 0; i < got; ++i) {
            char c = chunk[i];
            if (is_blank(c)) {
                if (length > 0)
                    return end_of_word(name, length);
                continue;
            }
            if (c == '\0')
                return NAME_HAS_ZERO;
            if (length == NAME_SIZE - 1)
                return NAME_TOO_LONG;
            name[length++] = c;
        }
    }
}

name_status read_program_name(char *name)
{
    int conf = open(settings_file, O_RDONLY);
    if (conf < 0)
        return NAME_UNREADABLE;
    name_status status = read_name_from(conf, name);
    close(conf);
    return status;
}

void log_path_for(const char *name, char *log_path)
{
    /* A name of at most 255 bytes always fits with the suffix. */
    (void)snprintf(log_path, LOG_PATH_SIZE, "%s%s", name, log_suffix);
}

path_status program_path_for(const char *name, char *program_path)
{
    if (getcwd(program_path, PROGRAM_PATH_SIZE) == NULL)
        return errno == ERANGE ? PATH_TOO_LONG : PATH_NO_DIRECTORY;
    size_t directory = strlen(program_path);
    size_t length = strlen(name);
    if (directory + 1 + length >= PROGRAM_PATH_SIZE)
        return PATH_TOO_LONG;
    program_path[directory] = '/';
    memcpy(program_path + directory + 1, name, length + 1);
    return PATH_FORMED;
}
