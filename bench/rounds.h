// What the host's benchmarks share: the clock, a program run to its end from
// a directory of its own, and the directory a launcher runs in.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

inline double now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs a program from `dir`, its streams on /dev/null, to its end, with the
// environment given or the bench's own; gives its status.
inline int run_in(const std::string &path, const std::string &dir,
                  char *const *environment = environ)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
        char *arguments[] = {const_cast<char *>(path.c_str()), nullptr};
        execve(path.c_str(), arguments, environment);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Whether a round trip reached the menu and its end.
inline bool ended_well(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline void install_program(const std::string &dir, const std::string &program)
{
    std::filesystem::copy_file(program, dir + "/program",
                               std::filesystem::copy_options::overwrite_existing);
}

// A directory whose launcher.conf names `program`.
inline void make_run_dir(const std::string &dir, const char *program)
{
    std::filesystem::create_directories(dir + "/Corvelane");
    std::ofstream(dir + "/launcher.conf") << program << "\n";
}
