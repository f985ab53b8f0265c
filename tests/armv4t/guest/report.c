/*
 * Writes a process's working directory, arguments, environment and open descriptors as prefixed
 * key=value lines. The directory and the descriptor list take turns in one buffer, each printed
 * before the buffer is used again.
 */
#include "report.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "calls.h"

static void report_line(int fd, const char *prefix, const char *key, const char *value)
{
    put(fd, prefix);
    put(fd, key);
    put(fd, "=");
    put(fd, value);
    put(fd, "\n");
}

/* The names in /proc/self/fd, less the directory's own descriptor; the kernel
   lists them in ascending order. */
static void list_descriptors(char *list, size_t size)
{
    list[0] = '\0';
    int directory = open("/proc/self/fd", O_RDONLY);
    if (directory < 0) {
        (void)snprintf(list, size, "unknown");
        return;
    }
    char own[16];
    (void)snprintf(own, sizeof own, "%d", directory);
    static char entries[4096];
    size_t used = 0;
    int got;
    while ((got = getdents(directory, (struct linux_dirent *)entries, sizeof entries)) > 0)
        for (int at = 0; at < got;) {
            struct linux_dirent *entry = (struct linux_dirent *)(entries + at);
            /* Moves on before the checks below, so that a skipped entry cannot stall the loop. */
            at += entry->d_reclen;
            const char *name = entry->d_name;
            /* Comparing the terminator too keeps an own descriptor of 3 from hiding 30. */
            if (name[0] == '.' || strncmp(name, own, sizeof own) == 0)
                continue;
            int added = snprintf(list + used, size - used, "%s%s", used ? " " : "", name);
            /* Counts a name only if it fit whole, so that size - used stays above zero: names 0, 1
               and 2 take used to 1, 3 and 5. */
            if (added > 0 && (size_t)added < size - used)
                used += (size_t)added;
        }
    close(directory);
}

void report_process(int fd, const char *prefix, int argc, char **argv, char **envp)
{
    char value[512];
    report_line(fd, prefix, "cwd", getcwd(value, sizeof value) ? value : "unknown");
    for (int i = 0; i < argc; ++i)
        report_line(fd, prefix, "argv", argv[i]);
    for (char **entry = envp; *entry; ++entry)
        report_line(fd, prefix, "env", *entry);
    list_descriptors(value, sizeof value);
    report_line(fd, prefix, "fds", value);
}
