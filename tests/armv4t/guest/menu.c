/* Stands in for the device menu on the emulated handheld: reports what it
   received on its standard output, then its marker, and ends, so that init
   goes on with the next case. With AWAIT_LEFTOVER in its environment, it first
   says it runs and waits, bounded, for the game's leftover child to signal its
   group: a signal that reached the menu would end it before its report. */
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "calls.h"
#include "leftover.h"
#include "report.h"

enum { POLL_MS = 10, WAIT_MS = 5000 };

static int awaits_leftover(char **envp)
{
    for (char **entry = envp; *entry; ++entry)
        if (strncmp(*entry, AWAIT_LEFTOVER, sizeof AWAIT_LEFTOVER) == 0)
            return 1;
    return 0;
}

static void await_leftover(void)
{
    close(open(MENU_STARTED, O_WRONLY | O_CREAT, 0644));
    struct stat file;
    for (int waited = 0; waited < WAIT_MS && stat(LEFTOVER_SENT, &file) != 0; waited += POLL_MS)
        sleep_ms(POLL_MS);
}

int main(int argc, char **argv, char **envp)
{
    if (awaits_leftover(envp))
        await_leftover();
    report_process(STDOUT_FILENO, "gp2xmenu: ", argc, argv, envp);
    put(STDOUT_FILENO, MENU_MARKER "\n");
    return 0;
}
