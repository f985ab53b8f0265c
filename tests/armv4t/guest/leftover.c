/* A game that leaves a child behind which, once the menu runs, sends SIGTERM
   to its process group, as a script's `trap "kill 0" EXIT` run late would.
   The game's group is its own: the signal must not reach the menu. */
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "calls.h"
#include "leftover.h"

enum { POLL_MS = 10, WAIT_MS = 5000 };

int main(void)
{
    if (fork() == 0) {
        struct sigaction ignored;
        memset(&ignored, 0, sizeof ignored);
        ignored.sa_handler = SIG_IGN;
        sigaction(SIGTERM, &ignored, 0);
        struct stat file;
        for (int waited = 0; waited < WAIT_MS && stat(MENU_STARTED, &file) != 0; waited += POLL_MS)
            sleep_ms(POLL_MS);
        kill(0, SIGTERM);
        close(open(LEFTOVER_SENT, O_WRONLY | O_CREAT, 0644));
        return 0;
    }
    put(STDOUT_FILENO, "leftover: left a child to signal its group\n");
    return 0;
}
