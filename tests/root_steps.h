// Last steps of a launcher's run that only root may take, and whether the
// system grants them: a mount namespace of the launcher's process alone, which
// ends with its last process, with /proc unmounted, a /proc whose ancestors the
// test makes up, or fresh tmpfs mounts. Each step gives false where the system
// refuses it.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

// Whether `step` succeeds in a child of this process, which then ends: tells
// beforehand whether the system grants what a run's last step asks.
inline bool granted(const std::function<bool()> &step)
{
    pid_t child = fork();
    if (child == 0)
        _exit(step() ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A mount namespace of the process's own, whose mounts reach no other.
inline bool own_mount_namespace()
{
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

inline bool without_proc()
{
    return own_mount_namespace() && umount2("/proc", MNT_DETACH) == 0;
}

// A fresh tmpfs on each of `directories`, which exist.
inline bool fresh_tmpfs(const std::vector<std::string> &directories)
{
    for (const std::string &directory : directories)
        if (mount("fresh", directory.c_str(), "tmpfs", 0, "mode=0755") != 0)
            return false;
    return true;
}

// A copy of the file `from` at `to`, its mode kept.
inline bool copied(const std::string &from, const std::string &to)
{
    std::error_code error;
    return std::filesystem::copy_file(from, to, error);
}

// A process as /proc shows it to the launcher's walk up its ancestors.
struct MadeUpProcess {
    pid_t pid;
    pid_t parent;
    std::string executable;      // what its exe link names
    unsigned long text_size = 0; // 0: its stat line ends before the text's fields
};

// A process number above any that the system gives (its limit is 2^22).
inline pid_t made_up_pid(int n)
{
    return 5000000 + n;
}

// One process's stat line, with its text's start and end where it has a size.
inline std::string made_up_stat(const MadeUpProcess &process)
{
    std::string pid = std::to_string(process.pid);
    std::string line =
        pid + " (made-up) S " + std::to_string(process.parent) + " " + pid + " " + pid + " 0 -1";
    if (process.text_size != 0)
        line += " 4194560 0 0 0 0 0 0 0 0 20 0 1 0 100 1000000 100 4294967295 65536 " +
                std::to_string(65536 + process.text_size) + " 0 0 0";
    return line + "\n";
}

// Mounts over /proc a tmpfs in which the `made_up` processes stand, each with
// its stat line and its exe link, in place of any real process of their
// numbers. Every other entry links to the real /proc, mounted beneath it, so
// that /proc/self and the rest still work for the launcher, its runner and the
// programs it starts; unless `self_executable` is given, and then /proc/self
// is made up too, for whichever process reads it: its exe link names that
// file, and its stat line gives no text size.
inline bool proc_with(const std::vector<MadeUpProcess> &made_up,
                      const std::string &self_executable = "")
{
    namespace fs = std::filesystem;
    if (mount("made-up", "/proc", "tmpfs", 0, "mode=0755") != 0 ||
        mkdir("/proc/.real", 0555) != 0 || mount("proc", "/proc/.real", "proc", 0, nullptr) != 0)
        return false;
    std::set<std::string> faked;
    for (const MadeUpProcess &process : made_up)
        faked.insert(std::to_string(process.pid));
    if (!self_executable.empty())
        faked.insert("self");
    std::error_code error;
    for (fs::directory_iterator entry("/proc/.real", error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename();
        if (faked.count(name) == 0 &&
            symlink((".real/" + name).c_str(), ("/proc/" + name).c_str()) != 0)
            return false;
    }
    if (error)
        return false;
    for (const MadeUpProcess &process : made_up) {
        std::string pid = std::to_string(process.pid), directory = "/proc/" + pid;
        if (mkdir(directory.c_str(), 0555) != 0 ||
            symlink(process.executable.c_str(), (directory + "/exe").c_str()) != 0)
            return false;
        std::ofstream stat(directory + "/stat");
        if (!(stat << made_up_stat(process)).flush())
            return false;
    }
    if (self_executable.empty())
        return true;
    if (mkdir("/proc/self", 0555) != 0 || symlink(self_executable.c_str(), "/proc/self/exe") != 0)
        return false;
    std::ofstream stat("/proc/self/stat");
    return static_cast<bool>((stat << made_up_stat({getpid(), 1, "", 0})).flush());
}
