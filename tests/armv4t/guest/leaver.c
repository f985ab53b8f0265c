/* A game that leaves a child behind, still running, with the log open on its
   standard streams: the menu must start all the same. */
#include <unistd.h>

#include "calls.h"

int main(void)
{
    if (fork() == 0)
        for (;;)
            sleep_ms(1000);
    put(STDOUT_FILENO, "leaver: left a child running\n");
    return 0;
}
