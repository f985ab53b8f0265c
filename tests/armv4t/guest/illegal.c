/* A game built for this very processor that ends by SIGILL all the same: it
   raises it itself. Its end line must name no newer architecture. */
#include <signal.h>
#include <unistd.h>

#include "calls.h"

int main(void)
{
    put(STDOUT_FILENO, "illegal: raising SIGILL\n");
    kill(getpid(), SIGILL);
    return 0;
}
