/* A game that reports what the launcher gave it: its directory, its arguments,
   its environment and its open descriptors. */
#include <unistd.h>

#include "report.h"

int main(int argc, char **argv, char **envp)
{
    report_process(STDOUT_FILENO, "reporter: ", argc, argv, envp);
    return 0;
}
