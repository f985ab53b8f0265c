/* A game that signals its own process group, or its parent, the launcher: as a
   script's `trap "kill 0" EXIT` or `kill -HUP 0` does. What it sends is in its
   name, which the case gives it. */
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "calls.h"

struct sending {
    const char *name;
    int signal;
    int to_parent;     /* to the launcher alone, rather than to the whole group */
    int leaves_helper; /* a child left running first, which the signal ends too */
};

static const struct sending sendings[] = {
    {"hangup-group", SIGHUP, 0, 0},
    {"user-group", SIGUSR1, 0, 0},
    {"alarm-group", SIGALRM, 0, 0},
    {"terminate-group", SIGTERM, 0, 1},
    {"terminate-parent", SIGTERM, 1, 0},
    {"real-time-group", SIGRTMIN + 4, 0, 0},
    /* glibc keeps 32 for itself; the card's runtime holds it as any other. */
    {"real-time-32-parent", 32, 1, 0},
};
enum { SENDINGS = sizeof sendings / sizeof sendings[0] };

static const char *base_name(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int main(int argc, char **argv)
{
    const char *name = argc > 0 ? base_name(argv[0]) : "";
    for (int i = 0; i < SENDINGS; ++i) {
        if (strncmp(name, sendings[i].name, strlen(sendings[i].name) + 1) != 0)
            continue;
        if (sendings[i].leaves_helper && fork() == 0)
            for (;;)
                sleep_ms(1000);
        put(STDOUT_FILENO, "signaller: sending\n");
        kill(sendings[i].to_parent ? getppid() : 0, sendings[i].signal);
        return 0;
    }
    put(STDOUT_FILENO, "signaller: no such name\n");
    return 2;
}
