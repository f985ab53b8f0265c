// What a process started by the launcher received, as lines of "key=value",
// so that a test can read it back from the log or from the launcher's output.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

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

// The signals received ignored, which a process hands on to what it executes,
// the real-time ones included.
inline std::string ignored_signals()
{
    std::string list;
    for (int sig = 1; sig <= SIGRTMAX; ++sig) {
        struct sigaction action;
        if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            list += (list.empty() ? "" : " ") + std::to_string(sig);
    }
    return list;
}

// The signals blocked, which a process hands on to what it executes.
inline std::string blocked_signals()
{
    std::string list;
    sigset_t blocked;
    if (sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0)
        return "unknown";
    for (int sig = 1; sig < 32; ++sig)
        if (sigismember(&blocked, sig) == 1)
            list += (list.empty() ? "" : " ") + std::to_string(sig);
    return list;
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
    return report;
}
