// What a process started by the launcher received, as lines of "key=value",
// so that a test can read it back from the log or from the launcher's output.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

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

// The signals received ignored, which a process hands on to what it executes.
inline std::string ignored_signals()
{
    std::string list;
    for (int sig = 1; sig < 32; ++sig) {
        struct sigaction action;
        if (sigaction(sig, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            list += (list.empty() ? "" : " ") + std::to_string(sig);
    }
    return list;
}

inline std::string process_report(int argc, char **argv)
{
    std::string report = "argc=" + std::to_string(argc) + "\n";
    report += "argv0=" + std::string(argc > 0 ? argv[0] : "") + "\n";
    char cwd[4096];
    report += "cwd=" + std::string(getcwd(cwd, sizeof cwd) ? cwd : "unknown") + "\n";
    const char *libraries = std::getenv("LD_LIBRARY_PATH");
    report +=
        libraries ? "LD_LIBRARY_PATH=" + std::string(libraries) + "\n" : "LD_LIBRARY_PATH unset\n";
    report += "fds=" + open_descriptors() + "\n";
    report += "streams=" + std::string(stream_sharing()) + "\n";
    report += "ignored=" + ignored_signals() + "\n";
    return report;
}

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
