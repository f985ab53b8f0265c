/* A game that waits to be ended by a signal: it says so, leaves "ready" in its
   directory for init, which then sends the launcher a signal from outside the
   game's group, as a supervisor does, and waits for it a few seconds. */
#include <fcntl.h>
#include <unistd.h>

#include "calls.h"

enum { WAIT_MS = 5000, STEP_MS = 10 };

int main(void)
{
    put(STDOUT_FILENO, "awaiter: waiting\n");
    close(open("ready", O_WRONLY | O_CREAT, 0644));
    for (int waited = 0; waited < WAIT_MS; waited += STEP_MS)
        sleep_ms(STEP_MS);
    put(STDOUT_FILENO, "awaiter: no signal came\n");
    return 1;
}
