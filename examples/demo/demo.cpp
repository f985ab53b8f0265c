// An example program for the launcher: it needs a library that only its
// ./Corvelane directory holds, and writes to both of its standard streams.
#include "greeting.h"

#include <cstdio>

int main(int, char **argv)
{
    std::printf("demo started as %s\n", argv[0]);
    std::fflush(stdout);
    std::fprintf(stderr, "demo: this line went to standard error\n");
    std::printf("demo: %s\n", greeting());
    return 0;
}
