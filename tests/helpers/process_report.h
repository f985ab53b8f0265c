// What a process started by the launcher received, as lines of "key=value",
// so that a test can read it back from the log or from the launcher's output.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

inline void write_all(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += static_cast<size_t>(written);
    }
}

inline std::string open_descriptors()
{
    std::string list;
    DIR *fds = opendir("/proc/self/fd");
    if (fds == nullptr)
        return "unknown";
    int own = dirfd(fds);
    // One thread reads one directory stream: readdir is safe here, and readdir_r is obsolete.
    // cppcheck-suppress readdirCalled
    while (dirent *entry = readdir(fds)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
            continue;
        list += (list.empty() ? "" : " ") + std::string(entry->d_name);
    }
    closedir(fds);
    return list;
}

// Whether descriptors 1 and 2 are one open file, sharing one offset.
inline const char *stream_sharing()
{
    struct stat out, err;
    if (fstat(1, &out) != 0 || fstat(2, &err) != 0)
        return "closed";
    if (out.st_dev != err.st_dev || out.st_ino != err.st_ino)
        return "apart";
    return lseek(1, 0, SEEK_CUR) == lseek(2, 0, SEEK_CUR) ? "shared" : "apart";
}

// The two real-time signals that glibc keeps for itself, whose actions its
// sigaction neither sets nor tells.
constexpr int first_library_signal = 32, last_library_signal = 33;

// The kernel's action for a signal, as opaque bytes, its handler first on the
// machines the tests run on.
struct KernelAction {
    unsigned long words[16] = {};
};

// Whether the kernel's action for `sig` is to ignore it, asked of the kernel
// itself, so that glibc's own two signals are told too.
inline bool ignored_by_the_kernel(int sig)
{
    KernelAction action;
    if (syscall(SYS_rt_sigaction, sig, nullptr, &action, 8) != 0)
        return false;
    void (*handler)(int);
    std::memcpy(&handler, action.words, sizeof handler);
    return handler == SIG_IGN;
}

// Sets the kernel's action for `sig` to ignore it, glibc's own two included.
inline void ignore_in_the_kernel(int sig)
{
    KernelAction action;
    void (*handler)(int) = SIG_IGN;
    std::memcpy(action.words, &handler, sizeof handler);
    syscall(SYS_rt_sigaction, sig, &action, nullptr, 8);
}

// The kernel's set of signals, as the kernel's calls take it: a bit for each
// signal, from signal 1, on the machines the tests run on.
using KernelSignalSet = unsigned long long;

// Blocks `signals`, glibc's own two among them, whose blocking its
// sigprocmask refuses.
inline void block_in_the_kernel(const std::vector<int> &signals)
{
    KernelSignalSet set = 0;
    for (int sig : signals)
        set |= KernelSignalSet(1) << (sig - 1);
    syscall(SYS_rt_sigprocmask, SIG_BLOCK, &set, nullptr, sizeof set);
}

// The signals received ignored, which a process hands on to what it executes,
// the real-time ones included.
inline std::string ignored_signals()
{
    std::string list;
    for (int sig = 1; sig <= SIGRTMAX; ++sig)
        if (ignored_by_the_kernel(sig))
            list += (list.empty() ? "" : " ") + std::to_string(sig);
    return list;
}

// The signals of `set` as numbers, the real-time ones and glibc's own two
// among them.
inline std::string listed(const sigset_t &set)
{
    std::string list;
    for (int sig = 1; sig <= SIGRTMAX; ++sig)
        if (sigismember(&set, sig) == 1)
            list += (list.empty() ? "" : " ") + std::to_string(sig);
    return list;
}

// The signals blocked, which a process hands on to what it executes.
inline std::string blocked_signals()
{
    sigset_t blocked;
    if (sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0)
        return "unknown";
    return listed(blocked);
}

// The signals waiting for it to unblock them, which would end it then.
inline std::string pending_signals()
{
    sigset_t pending;
    if (sigpending(&pending) != 0)
        return "unknown";
    return listed(pending);
}

// Where the process has a controlling terminal: whether its group is the
// terminal's foreground, which Ctrl-C and the terminal's input reach, and
// whether that group is its own or its parent's.
inline std::string terminal_lines()
{
    int terminal = open("/dev/tty", O_RDONLY | O_NOCTTY);
    if (terminal < 0)
        return "";
    pid_t foreground = tcgetpgrp(terminal);
    close(terminal);
    return std::string("terminal=") + (foreground == getpgrp() ? "foreground" : "background") +
           "\ngroup=" + (getpgrp() == getpgid(getppid()) ? "its parent's" : "its own") + "\n";
}

// Every setting of the library path in the environment, one line each, as the
// loader would see them (it takes the last).
inline std::string library_paths()
{
    static const char name[] = "LD_LIBRARY_PATH=";
    std::string lines;
    for (char **entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, name, sizeof name - 1) == 0)
            lines += std::string(*entry) + "\n";
    return lines.empty() ? "LD_LIBRARY_PATH unset\n" : lines;
}

// The file status flags of standard output, which the program's writes follow.
inline std::string output_flags()
{
    int flags = fcntl(1, F_GETFL);
    if (flags < 0)
        return "closed";
    int mode = flags & O_ACCMODE;
    std::string words = mode == O_WRONLY ? "write-only"
                        : mode == O_RDWR ? "read-write"
                                         : "read-only";
    if (flags & O_APPEND)
        words += " append";
    if (flags & O_NONBLOCK)
        words += " nonblocking";
    return words;
}

// What standard input is, by the name the system gives its file.
inline std::string standard_input()
{
    char target[4096];
    ssize_t length = readlink("/proc/self/fd/0", target, sizeof target - 1);
    return length < 0 ? "closed" : std::string(target, size_t(length));
}

// Writes every entry of the environment, each followed by a zero byte, to `path`.
inline void write_environment(const char *path)
{
    std::string entries;
    for (char **entry = environ; *entry != nullptr; ++entry)
        entries += std::string(*entry) + '\0';
    int out = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    write_all(out, entries);
    close(out);
}

inline std::string process_report(int argc, char **argv)
{
    std::string report = "argc=" + std::to_string(argc) + "\n";
    report += "argv0=" + std::string(argc > 0 ? argv[0] : "") + "\n";
    char cwd[4096];
    report += "cwd=" + std::string(getcwd(cwd, sizeof cwd) ? cwd : "unknown") + "\n";
    report += library_paths();
    report += "fds=" + open_descriptors() + "\n";
    report += "streams=" + std::string(stream_sharing()) + "\n";
    report += "flags=" + output_flags() + "\n";
    report += "stdin=" + standard_input() + "\n";
    report += "ignored=" + ignored_signals() + "\n";
    report += "blocked=" + blocked_signals() + "\n";
    report += "pending=" + pending_signals() + "\n";
    report += terminal_lines();
    return report;
}
