/* Stands in for the device menu on the emulated handheld: reports what it
   received on its standard output, then its marker, and ends, so that init
   goes on with the next case. */
#include <unistd.h>

#include "calls.h"
#include "report.h"

int main(int argc, char **argv, char **envp)
{
    report_process(STDOUT_FILENO, "gp2xmenu: ", argc, argv, envp);
    put(STDOUT_FILENO, MENU_MARKER "\n");
    return 0;
}
