// The program that the tests have the launcher start. It writes what it received
// into its standard output (the log), then does what its environment asks:
//   PROBE_STARTED=PATH   create PATH first of all, before writing anything
//   PROBE_LINES=N        write N numbered lines, alternately to stdout and stderr
//   PROBE_FLOOD=BYTES    write BYTES of numbered lines to stdout and, from a second
//                        process at the same time, as many to stderr
//   PROBE_ORPHAN=1       leave behind a child that does what PROBE_MARK asks, seconds later
//   PROBE_MARK=PATH      sleep a little, then create PATH as its very last act
//   PROBE_GROUP_SIGNAL=N send signal N to its whole process group
//   PROBE_SIGNAL=N       end by signal N
//   PROBE_EXIT=N         end with status N
#include "process_report.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>

namespace {

void numbered_lines(int fd, char tag, long from, long to)
{
    std::string batch;
    for (long i = from; i <= to; ++i) {
        char line[32];
        int length = std::snprintf(line, sizeof line, "%c %09ld\n", tag, i);
        batch.append(line, length);
        if (batch.size() >= 60000 || i == to) {
            write_all(fd, batch);
            batch.clear();
        }
    }
}

void flood(long bytes)
{
    const long lines = bytes / 12; // "o 000000001\n"
    pid_t second = fork();
    numbered_lines(second == 0 ? 2 : 1, second == 0 ? 'e' : 'o', 1, lines);
    if (second == 0)
        _exit(0);
    waitpid(second, nullptr, 0);
}

void touch(const char *path)
{
    close(open(path, O_WRONLY | O_CREAT, 0644));
}

void mark_later(const char *mark, timespec pause)
{
    nanosleep(&pause, nullptr);
    touch(mark);
}

} // namespace

int main(int argc, char **argv)
{
    if (const char *started = std::getenv("PROBE_STARTED"))
        touch(started);
    write_all(1, "probe\n" + process_report(argc, argv));
    write_all(2, "probe stderr\n");

    if (const char *lines = std::getenv("PROBE_LINES")) {
        long count = std::atol(lines);
        for (long i = 1; i <= count; ++i)
            numbered_lines(i % 2 ? 1 : 2, i % 2 ? 'o' : 'e', i, i);
    }
    if (const char *bytes = std::getenv("PROBE_FLOOD"))
        flood(std::atol(bytes));
    if (const char *mark = std::getenv("PROBE_MARK")) {
        if (!std::getenv("PROBE_ORPHAN"))
            mark_later(mark, {0, 300000000L});
        else if (fork() == 0) {
            mark_later(mark, {10, 0}); // long past any sync the launcher waits for
            _exit(0);
        }
    }
    if (const char *number = std::getenv("PROBE_GROUP_SIGNAL"))
        kill(0, std::atoi(number));
    if (const char *number = std::getenv("PROBE_SIGNAL")) {
        int sig = std::atoi(number);
        signal(sig, SIG_DFL);
        raise(sig);
    }
    if (const char *status = std::getenv("PROBE_EXIT"))
        return std::atoi(status);
    return 0;
}
