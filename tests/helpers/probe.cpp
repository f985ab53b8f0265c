// The program that the tests have the launcher start. It writes what it received
// into its standard output (the log), then does what its environment asks:
//   PROBE_LINES=N   write N numbered lines, alternately to stdout and stderr
//   PROBE_MARK=PATH sleep a little, then create PATH as its very last act
//   PROBE_SIGNAL=N  end by signal N
//   PROBE_EXIT=N    end with status N
#include "process_report.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>

#include <cstdio>

int main(int argc, char **argv)
{
    write_all(1, "probe\n" + process_report(argc, argv));
    write_all(2, "probe stderr\n");

    if (const char *lines = std::getenv("PROBE_LINES")) {
        long count = std::atol(lines);
        for (long i = 1; i <= count; ++i) {
            char line[32];
            int length = std::snprintf(line, sizeof line, "%s %07ld\n", i % 2 ? "out" : "err", i);
            write_all(i % 2 ? 1 : 2, std::string(line, length));
        }
    }
    if (const char *mark = std::getenv("PROBE_MARK")) {
        timespec pause = {0, 300 * 1000 * 1000};
        nanosleep(&pause, nullptr);
        close(open(mark, O_WRONLY | O_CREAT, 0644));
    }
    if (const char *number = std::getenv("PROBE_SIGNAL")) {
        int sig = std::atoi(number);
        signal(sig, SIG_DFL);
        raise(sig);
    }
    if (const char *status = std::getenv("PROBE_EXIT"))
        return std::atoi(status);
    return 0;
}
