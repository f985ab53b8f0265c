// The program that the tests have the launcher start. It writes what it received
// into its standard output (the log), then does what its environment asks:
//   PROBE_STARTED=PATH     create PATH first of all, before writing anything
//   PROBE_ENVIRONMENT=PATH write its environment to PATH, each entry ended by a zero
//   PROBE_LINES=N          write N numbered lines, alternately to stdout and stderr
//   PROBE_FLOOD=BYTES      write BYTES of numbered lines to stdout and, from a second
//                          process at the same time, as many to stderr
//   PROBE_LATE_WRITER=DIR  leave behind a child that, once DIR/go exists, writes
//                          numbered "late" lines to stdout, then creates DIR/done
//   PROBE_RELEASE=DIR      create DIR/go, then wait until DIR/done exists
//   PROBE_WRITER=DIR       leave behind a child that writes numbered "writer" lines
//                          to stdout until DIR/stop exists, then creates DIR/stopped
//   PROBE_ORPHAN=PATH      leave behind a child that, once PATH exists, does what
//                          PROBE_MARK asks
//   PROBE_PAD=BYTES        raise its soft file-size limit to the hard one, then write
//                          "p" bytes and a newline until its log is BYTES long
//   PROBE_FOLLOWER=DIR     leave behind a child that, once the log has grown past
//                          its size now, appends "follower line", then creates
//                          DIR/followed
//   PROBE_SEEK=OFFSET      clear O_APPEND as fcntl(1, F_SETFL, O_NONBLOCK) does, and
//                          move the log's offset to OFFSET
//   PROBE_LEFTOVER=DIR     leave behind a child that ignores SIGTERM and, once
//                          DIR/menu-started exists, sends SIGTERM to its process
//                          group, then creates DIR/sent
//   PROBE_MARK=PATH        sleep a little, then create PATH as its very last act
//   PROBE_IGNORE=N         ignore signal N, once it has reported
//   PROBE_READ=PATH        read a line from PATH (/dev/stdin, /dev/tty) and write
//                          "read=LINE"
//   PROBE_HAND_TERMINAL=PATH leave behind a child in a process group of its own
//                          that has the terminal's foreground, until PATH exists
//   PROBE_GIVE_TERMINAL_BACK=WHOSE hand the terminal's foreground to its parent's
//                          group ("parent") or its session leader's ("session")
//   PROBE_GROUP_SIGNAL=N   send signal N to its whole process group
//   PROBE_PARENT_SIGNAL=N  send signal N to its parent, the launcher
//   PROBE_HELPER_PARENT_SIGNAL=N leave behind a child that sends signal N to the
//                          probe's parent, the launcher, and lives on until the
//                          probe ends; the probe goes on once it has sent it
//   PROBE_PAUSE=MS         then sleep MS milliseconds
//   PROBE_BECOME=PATH      move the file PATH into its own place, the path it was
//                          started by, before it ends
//   PROBE_SIGNAL=N         end by signal N
//   PROBE_AWAIT_SIGNAL=PATH write its pid into PATH, then wait a minute for a signal
//                          to end it
//   PROBE_EXIT=N           end with status N
// Every wait for a file gives up after a minute, so that no probe outlives a test.
#include "process_report.h"
#include "test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

#include <string>

namespace {

const long late_lines = 2000;

void numbered_lines(int fd, const char *tag, long from, long to)
{
    std::string batch;
    for (long i = from; i <= to; ++i) {
        batch += numbered_line(tag, i);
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
    numbered_lines(second == 0 ? 2 : 1, second == 0 ? "e" : "o", 1, lines);
    if (second == 0)
        _exit(0);
    waitpid(second, nullptr, 0);
}

void touch(const std::string &path)
{
    close(open(path.c_str(), O_WRONLY | O_CREAT, 0644));
}

bool exists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

void pause_for(timespec pause)
{
    nanosleep(&pause, nullptr);
}

void pause_ms(long ms)
{
    pause_for({ms / 1000, ms % 1000 * 1000000L});
}

// Reads one line from `path`, without its newline.
std::string line_from(const char *path)
{
    std::string line;
    int in = open(path, O_RDONLY);
    for (char c; in >= 0 && read(in, &c, 1) == 1 && c != '\n';)
        line += c;
    close(in);
    return line;
}

// Hands the controlling terminal's foreground to `group`, from outside it.
void hand_terminal_to(pid_t group)
{
    int terminal = open("/dev/tty", O_RDWR);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(terminal, group);
    signal(SIGTTOU, SIG_DFL);
    close(terminal);
}

// Waits until `path` exists, or a minute has passed; tells which.
bool wait_for(const std::string &path)
{
    for (int tries = 0; tries < 60000; ++tries) {
        if (exists(path))
            return true;
        pause_for({0, 1000000L});
    }
    return false;
}

// The size of the file on standard output.
off_t output_size()
{
    struct stat file;
    return fstat(1, &file) == 0 ? file.st_size : -1;
}

// Pads the log to `bytes` long, past the file-size limit it was started with.
void pad_to(off_t bytes)
{
    rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    off_t size = output_size();
    if (size >= 0 && bytes > size)
        write_all(1, std::string(size_t(bytes - size - 1), 'p') + "\n");
}

// Runs `job` in a child that the probe leaves behind.
template <typename Job> void leave_behind(Job job)
{
    if (fork() == 0) {
        job();
        _exit(0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (const char *started = std::getenv("PROBE_STARTED"))
        touch(started);
    write_all(1, "probe\n" + process_report(argc, argv));
    write_all(2, "probe stderr\n");
    if (const char *path = std::getenv("PROBE_ENVIRONMENT"))
        write_environment(path);

    if (const char *lines = std::getenv("PROBE_LINES")) {
        long count = std::atol(lines);
        for (long i = 1; i <= count; ++i)
            numbered_lines(i % 2 ? 1 : 2, i % 2 ? "o" : "e", i, i);
    }
    if (const char *bytes = std::getenv("PROBE_FLOOD"))
        flood(std::atol(bytes));
    if (const char *dir = std::getenv("PROBE_LATE_WRITER"))
        leave_behind([dir = std::string(dir)] {
            if (wait_for(dir + "/go"))
                numbered_lines(1, "late", 1, late_lines);
            touch(dir + "/done");
        });
    if (const char *dir = std::getenv("PROBE_RELEASE")) {
        touch(std::string(dir) + "/go");
        wait_for(std::string(dir) + "/done");
    }
    if (const char *dir = std::getenv("PROBE_WRITER"))
        leave_behind([dir = std::string(dir)] {
            for (long i = 1; i < 10000000 && !exists(dir + "/stop"); ++i) {
                write_all(1, numbered_line("writer", i));
                pause_for({0, 100000L});
            }
            touch(dir + "/stopped");
        });
    if (const char *bytes = std::getenv("PROBE_PAD"))
        pad_to(std::atol(bytes));
    if (const char *dir = std::getenv("PROBE_FOLLOWER"))
        leave_behind([dir = std::string(dir), size = output_size()] {
            for (int tries = 0; tries < 60000 && output_size() == size; ++tries)
                pause_for({0, 1000000L});
            write_all(1, "follower line\n");
            touch(dir + "/followed");
        });
    if (const char *offset = std::getenv("PROBE_SEEK")) {
        fcntl(1, F_SETFL, O_NONBLOCK);
        lseek(1, std::atol(offset), SEEK_SET);
    }
    if (const char *dir = std::getenv("PROBE_LEFTOVER"))
        leave_behind([dir = std::string(dir)] {
            signal(SIGTERM, SIG_IGN);
            if (wait_for(dir + "/menu-started"))
                kill(0, SIGTERM);
            touch(dir + "/sent");
        });
    if (const char *mark = std::getenv("PROBE_MARK")) {
        if (const char *release = std::getenv("PROBE_ORPHAN"))
            leave_behind([release = std::string(release), mark = std::string(mark)] {
                if (wait_for(release))
                    touch(mark);
            });
        else {
            pause_for({0, 300000000L});
            touch(mark);
        }
    }
    if (const char *number = std::getenv("PROBE_IGNORE"))
        signal(std::atoi(number), SIG_IGN);
    if (const char *path = std::getenv("PROBE_READ"))
        write_all(1, "read=" + line_from(path) + "\n");
    if (const char *release = std::getenv("PROBE_HAND_TERMINAL")) {
        pid_t holder = fork();
        if (holder == 0) {
            setpgid(0, 0);
            wait_for(release);
            _exit(0);
        }
        setpgid(holder, holder);
        hand_terminal_to(holder);
    }
    if (const char *whose = std::getenv("PROBE_GIVE_TERMINAL_BACK"))
        hand_terminal_to(std::string(whose) == "session" ? getsid(0) : getpgid(getppid()));
    if (const char *number = std::getenv("PROBE_GROUP_SIGNAL"))
        kill(0, std::atoi(number));
    if (const char *number = std::getenv("PROBE_PARENT_SIGNAL"))
        kill(getppid(), std::atoi(number));
    if (const char *number = std::getenv("PROBE_HELPER_PARENT_SIGNAL")) {
        pid_t launcher = getppid(), probe = getpid();
        int sent[2];
        if (pipe(sent) == 0) {
            // Alive while the launcher looks up who sent the signal.
            leave_behind([launcher, probe, sig = std::atoi(number), sent] {
                kill(launcher, sig);
                write_all(sent[1], "s");
                for (int tries = 0; tries < 60000 && getppid() == probe; ++tries)
                    pause_for({0, 1000000L});
            });
            char told;
            (void)read(sent[0], &told, 1);
            close(sent[0]);
            close(sent[1]);
        }
    }
    if (const char *ms = std::getenv("PROBE_PAUSE"))
        pause_ms(std::atol(ms));
    if (const char *file = std::getenv("PROBE_BECOME"); file != nullptr && argc > 0)
        std::rename(file, argv[0]);
    if (const char *number = std::getenv("PROBE_SIGNAL")) {
        int sig = std::atoi(number);
        signal(sig, SIG_DFL);
        raise(sig);
    }
    if (const char *ready = std::getenv("PROBE_AWAIT_SIGNAL")) {
        int file = open(ready, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        write_all(file, std::to_string(getpid()));
        close(file);
        for (int tries = 0; tries < 600; ++tries)
            pause_for({0, 100000000L});
    }
    if (const char *status = std::getenv("PROBE_EXIT"))
        return std::atoi(status);
    return 0;
}
