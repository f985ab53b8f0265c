/* A game that measures the launcher waiting for it: copies the Pss and
   Anonymous lines of its parent's memory summary into its output. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static int starts_with(const char *line, const char *word)
{
    return strncmp(line, word, strlen(word)) == 0;
}

int main(void)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)getppid());
    FILE *rollup = fopen(path, "r");
    if (!rollup) {
        dprintf(STDOUT_FILENO, "meter: cannot read %s\n", path);
        return 1;
    }
    char line[256];
    while (fgets(line, sizeof line, rollup))
        if (starts_with(line, "Pss:") || starts_with(line, "Anonymous:"))
            dprintf(STDOUT_FILENO, "meter: launcher %s", line);
    fclose(rollup);
    return 0;
}
