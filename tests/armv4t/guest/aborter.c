/* A game that gives up as abort() does: a line, then SIGABRT to itself. */
#include <signal.h>
#include <unistd.h>

#include "calls.h"

int main(void)
{
    put(STDOUT_FILENO, "aborter: giving up\n");
    kill(getpid(), SIGABRT);
    return 0;
}
