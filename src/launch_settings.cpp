#include "launch_settings.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char settings_file[] = "launcher.conf";
static const char log_suffix[] = "_launcher.log";

/* The longest name must fit the log path buffer with the suffix and its zero. */
typedef char log_path_fits[LOG_PATH_SIZE >= NAME_SIZE - 1 + sizeof log_suffix ? 1 : -1];

/* The blanks that end a word, as the C locale's isspace sees them. */
static bool is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

name_status read_name_from(FILE *conf, char *name)
{
    int c;
    do
        c = getc(conf);
    while (is_blank(c));

    size_t length = 0;
    for (; c != EOF && !is_blank(c); c = getc(conf)) {
        if (c == '\0')
            return NAME_HAS_ZERO;
        if (length == NAME_SIZE - 1)
            return NAME_TOO_LONG;
        name[length++] = static_cast<char>(c);
    }
    if (ferror(conf))
        return NAME_UNREADABLE;
    if (length == 0)
        return NAME_MISSING;
    name[length] = '\0';
    return NAME_READ;
}

name_status read_program_name(char **name)
{
    FILE *conf = fopen(settings_file, "r");
    if (conf == NULL)
        return NAME_UNREADABLE;
    *name = static_cast<char *>(malloc(NAME_SIZE));
    name_status status = *name == NULL ? NAME_UNREADABLE : read_name_from(conf, *name);
    (void)fclose(conf); /* read only: nothing is lost whatever it says */
    if (status != NAME_READ)
        free(*name);
    return status;
}

void log_path_for(const char *name, char *log_path)
{
    /* A name of at most 255 bytes always fits with the suffix. */
    (void)snprintf(log_path, LOG_PATH_SIZE, "%s%s", name, log_suffix);
}

path_status program_path_for(const char *name, char **program_path)
{
    char *path = static_cast<char *>(malloc(PROGRAM_PATH_SIZE));
    if (path == NULL)
        return PATH_NO_DIRECTORY;
    if (getcwd(path, PROGRAM_PATH_SIZE) == NULL) {
        path_status status = errno == ERANGE ? PATH_TOO_LONG : PATH_NO_DIRECTORY;
        free(path);
        return status;
    }
    size_t directory = strlen(path);
    size_t length = strlen(name);
    if (directory + 1 + length >= PROGRAM_PATH_SIZE) {
        free(path);
        return PATH_TOO_LONG;
    }
    path[directory] = '/';
    memcpy(path + directory + 1, name, length + 1);
    *program_path = path;
    return PATH_FORMED;
}
