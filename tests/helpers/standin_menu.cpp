// Stands in for the device menu: writes what it received to its standard output,
// which is the launcher's own, or to the file MENU_REPORT names. With PROBE_MARK
// set it also tells whether the program had finished (created that file) first.
// MENU_STARTED=PATH has it create PATH first of all; MENU_ENVIRONMENT=PATH has it
// write its environment there, each entry ended by a zero byte.
#include "process_report.h"

#include <fcntl.h>

#include <cstdlib>

int main(int argc, char **argv)
{
    if (const char *started = std::getenv("MENU_STARTED"))
        close(open(started, O_WRONLY | O_CREAT, 0644));
    std::string report = "menu\n" + process_report(argc, argv);
    if (const char *mark = std::getenv("PROBE_MARK"))
        report += std::string("mark=") + (access(mark, F_OK) == 0 ? "present" : "absent") + "\n";
    if (const char *path = std::getenv("MENU_ENVIRONMENT"))
        write_environment(path);
    int out = 1;
    if (const char *file = std::getenv("MENU_REPORT"))
        out = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    write_all(out, report);
    return 0;
}
