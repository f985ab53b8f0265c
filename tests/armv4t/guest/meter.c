/* A game that measures the launcher waiting for it: copies the Pss and
   Anonymous lines of its parent's memory summary into its output. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "calls.h"

static int starts_with(const char *line, const char *word)
{
    return strncmp(line, word, strlen(word)) == 0;
}

/* Copies the lines of `text` that a summary's wanted fields start. */
static void copy_wanted_lines(char *text)
{
    for (char *line = text; *line;) {
        char *end = strchr(line, '\n');
        if (end == 0)
            break;
        *end = '\0';
        if (starts_with(line, "Pss:") || starts_with(line, "Anonymous:")) {
            put(STDOUT_FILENO, "meter: launcher ");
            put(STDOUT_FILENO, line);
            put(STDOUT_FILENO, "\n");
        }
        line = end + 1;
    }
}

int main(void)
{
    char path[64];
    (void)snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)getppid());
    int rollup = open(path, O_RDONLY);
    static char text[4096];
    size_t used = 0;
    ssize_t got = 0;
    while (rollup >= 0 && used + 1 < sizeof text &&
           (got = read(rollup, text + used, sizeof text - 1 - used)) > 0)
        used += (size_t)got;
    text[used] = '\0';
    if (rollup < 0 || used == 0) {
        put(STDOUT_FILENO, "meter: cannot read the launcher's memory summary\n");
        return 1;
    }
    close(rollup);
    copy_wanted_lines(text);
    return 0;
}
