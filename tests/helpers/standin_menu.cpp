// Stands in for the device menu: writes what it received to its standard output,
// which is the launcher's own. With PROBE_MARK set it also tells whether the
// program had finished (created that file) before the menu started.
#include "process_report.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    std::string report = "menu\n" + process_report(argc, argv);
    if (const char *mark = std::getenv("PROBE_MARK"))
        report += std::string("mark=") + (access(mark, F_OK) == 0 ? "present" : "absent") + "\n";
    write_all(1, report);
    return 0;
}
