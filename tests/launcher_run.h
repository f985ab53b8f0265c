// Runs the real launcher binary, each time in a fresh directory, with the probe
// as its program and the stand-in as its device menu.
//
// From the file that E2E_SETTINGS names (written by CMake beside the binary, as
// e2e_settings.txt), as NAME=VALUE lines:
//   LAUNCHER             the launcher under test, whose menu is the stand-in
//   PRODUCTION_LAUNCHER  the launcher whose menu is at /usr/gp2x
//   LAUNCHER_RUNNER      optional command that runs a launcher (an emulator, valgrind)
//   LAUNCHER_MACHINE     the processor the launcher is built for (arm, x86_64)
//   STANDIN_MENU_DIR     the stand-in menu's directory
//   PROBE, DEMO_DIR      the probe program and the built demo directory
//   NO_FORK              the helper that runs a command unable to create processes
//   JOB_SHELL            the helper that runs a command as a shell's job on a terminal
//   STRACE, TIMEOUT, BASH  strace, timeout and bash, which the tests start the launcher under
//   RUNNER_FINDINGS      a pattern of the lines in which the runner reports a fault
//   RUNNER_NEEDS_STDERR  set when the runner cannot start without standard error
//   RUNNER_WRITES_FILES  set when the runner cannot start under a file-size limit
//   RUNNER_DIES_ON_LATE_EXEC_FAILURE  set when the runner ends with a failed exec
//                        that passed its own checks of the file
//   RUNNER_NEEDS_PROC    set when the runner cannot start without /proc
//   RUNNER_KEEPS_SIGNAL  a signal the runner keeps for itself, out of the launcher's reach
//   RUNNER_IGNORES_TERMINAL_STOPS  set when a SIGTSTP the launcher sends itself
//                        does not stop the runner
//   RUNNER_KEEPS_LIBRARY_SIGNALS   set when the runner hands the launcher neither
//                        signal 32 nor 33, glibc's own
#pragma once

#include "helpers/process_report.h"
#include "test_directories.h"
#include "test_settings.h"
#include "test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

inline std::string read_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void write_file(const fs::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file its owner may execute, with the given bytes.
inline void executable_file(const std::string &path, const std::string &bytes)
{
    write_file(path, bytes);
    fs::permissions(path, fs::perms::owner_all);
}

inline std::vector<std::string> listing(const fs::path &dir)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::recursive_directory_iterator(dir))
        names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a process started by the launcher reports of what it received.
struct Received {
    std::string libraries = "LD_LIBRARY_PATH=./Corvelane\n"; // one line a setting
    std::string descriptors = "0 1 2";
    std::string streams = "shared";
    std::string flags = "write-only append";
    std::string input = "/dev/null";
    std::string ignored, blocked, pending;
    std::string terminal; // where it has a controlling terminal: "foreground" or "background"
    std::string group = "its own"; // ... and whose process group it is in
};

inline std::string received_lines(const Received &r)
{
    return r.libraries + "fds=" + r.descriptors + "\nstreams=" + r.streams + "\nflags=" + r.flags +
           "\nstdin=" + r.input + "\nignored=" + r.ignored + "\nblocked=" + r.blocked +
           "\npending=" + r.pending + "\n" +
           (r.terminal.empty() ? "" : "terminal=" + r.terminal + "\ngroup=" + r.group + "\n");
}

const std::string exit_status_0 = exit_line(0);

// What the probe writes first, when started as `program_path` from `dir`.
inline std::string probe_report(const std::string &program_path, const std::string &dir,
                                const Received &received = {})
{
    return "probe\nargc=1\nargv0=" + program_path + "\ncwd=" + dir + "\n" +
           received_lines(received);
}

// The whole log of a run in which the probe, started as `program_path` from
// `dir`, did nothing but report, and ended with status 0.
inline std::string probe_log(const std::string &program_path, const std::string &dir,
                             const Received &received = {})
{
    return banner(program_path) + probe_report(program_path, dir, received) + "probe stderr\n" +
           exit_status_0;
}

// What the menu receives from a launcher started as the tests start it.
inline Received menu_received()
{
    Received menu;
    menu.libraries = "LD_LIBRARY_PATH unset\n";
    menu.streams = "apart";
    menu.flags = "write-only";
    return menu;
}

// What the stand-in menu writes when the launcher has become it.
inline std::string menu_report(const Received &received = menu_received())
{
    std::string menu_dir = setting("STANDIN_MENU_DIR");
    return "menu\nargc=1\nargv0=" + menu_dir + "/gp2xmenu\ncwd=" + menu_dir + "\n" +
           received_lines(received);
}

// The entries of an environment written by the probe or the menu.
inline std::vector<std::string> environment_in(const fs::path &file)
{
    std::vector<std::string> entries;
    std::string bytes = read_file(file);
    for (size_t at = 0, end; (end = bytes.find('\0', at)) != std::string::npos; at = end + 1)
        entries.push_back(bytes.substr(at, end - at));
    return entries;
}

struct Outcome {
    int status = -1; // exit status, or -1 when ended by a signal
    std::string out; // the launcher's standard output, then the menu's
    std::string err;
};

struct RunOptions {
    // Over the environment that every run starts from (launcher_environment).
    std::map<std::string, std::optional<std::string>> env; // nullopt unsets
    std::vector<std::string> raw_env; // entries added as they stand, repeats and all
    bool stray_child = false;         // leave the launcher a child of its own to inherit
    bool stray_child_runs = false;    // ... one that is still running, not one that ended
    std::vector<int> closed;          // standard streams the launcher is started without
    bool broken_stdout = false;       // standard output a pipe that nobody reads
    bool directory_gone = false;      // the current directory removed under the launcher
    bool directory_detached = false;  // ... or its mount lazily unmounted, its files still there
    std::vector<int> ignored;         // signals the launcher is started ignoring
    std::vector<int> blocked;         // signals the launcher is started blocking, 32 and 33 too
    std::string input = "/dev/null";  // its standard input (a terminal becomes its controlling one)
    std::optional<mode_t> umask;      // its file mode creation mask
    std::optional<rlim_t> file_size_limit;
    std::optional<rlim_t> soft_file_size_limit; // the soft one alone, which its programs may raise
    std::optional<rlim_t> descriptor_limit;     // how many descriptors it may have open
    size_t process_limit = 0;                   // stop the run when its session has more processes
    std::vector<std::string> via;             // a command that starts the launcher (and its runner)
    std::function<void(pid_t)> while_running; // called with the launcher's pid at each look at it
    // The last step of the launcher's process before it becomes the launcher
    // (a mount namespace, another user); false ends the run with status 125.
    std::function<bool()> last_step;
};

// The live processes of the session `session` now: the launcher's run,
// whatever process groups the launcher and its programs make in it.
inline std::vector<pid_t> processes_in_session(pid_t session)
{
    std::vector<pid_t> members;
    for (const auto &entry : fs::directory_iterator("/proc")) {
        std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string stat = read_file(entry.path() / "stat");
        // pid (comm) state ppid pgrp session ...: the command may hold any byte but ')'.
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        std::string state;
        pid_t parent = 0, process_group = 0, its_session = 0;
        if (fields >> state >> parent >> process_group >> its_session && its_session == session &&
            state != "Z")
            members.push_back(std::stoi(name));
    }
    return members;
}

// Ends every process of the session `session`, those it makes meanwhile too.
inline void end_session(pid_t session)
{
    for (int pass = 0; pass < 100; ++pass) {
        std::vector<pid_t> members = processes_in_session(session);
        if (members.empty())
            return;
        for (pid_t member : members)
            kill(member, SIGKILL);
    }
}

// Enters `where` through a mount of it made in a mount namespace of the
// process's own, then lazily unmounts that mount: the directory's files stay
// at hand through the current directory, but its path can no longer be read.
// Root only; false when the system refuses.
inline bool enter_detached(const std::string &where)
{
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(where.c_str(), where.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           chdir(where.c_str()) == 0 && umount2(where.c_str(), MNT_DETACH) == 0;
}

// Enters the directory the launcher starts in, as the options leave it.
inline bool enter_directory(const std::string &where, const RunOptions &options)
{
    if (options.directory_detached)
        return enter_detached(where);
    return chdir(where.c_str()) == 0 && (!options.directory_gone || rmdir(where.c_str()) == 0);
}

// What the launcher's own process did, in order, from a trace of wait4, write,
// sync and execve: the end of its wait, its end line, the sync and the menu's
// start. A call that another process's event interrupts in the trace counts
// where it began, or for the wait where it ended.
inline std::vector<std::string> launcher_events(const std::string &trace)
{
    std::string menu = setting("STANDIN_MENU_DIR") + "/gp2xmenu";
    std::smatch found;
    if (!std::regex_search(trace, found, std::regex("(\\d+) +execve\\(\"" + menu + "\"")))
        return {"no execve of the menu"};
    std::string launcher = found[1];
    std::regex ended_wait("wait4(\\(| resumed>).* = [1-9]"),
        end_line("write\\(\\d+, \"Program ended"), sync("sync\\((\\) += 0| <unfinished)"),
        menu_start("execve\\(\"" + menu + "\"");
    std::vector<std::string> events;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(launcher + " ", 0) != 0)
            continue;
        if (std::regex_search(line, ended_wait))
            events.push_back("wait4");
        else if (std::regex_search(line, end_line))
            events.push_back("end line");
        else if (std::regex_search(line, sync))
            events.push_back("sync");
        else if (std::regex_search(line, menu_start)) {
            events.push_back("execve of the menu");
            break; // what follows is the menu's
        }
    }
    return events;
}

// The launcher's end, as launcher_events names it, in the order it must come:
// the log and what the program saved must be on the card when the menu is back.
const std::vector<std::string> ending_in_order = {"wait4", "end line", "sync",
                                                  "execve of the menu"};

// A command that traces what launcher_events reads into `trace`.
inline std::vector<std::string> traced_into(const std::string &trace)
{
    return {setting("STRACE"), "-f", "-qq", "-e", "trace=wait4,write,sync,execve", "-o", trace};
}

// The search path that the tests' scripts and commands find their tools on.
const char test_search_path[] = "/usr/bin:/bin";

// Whether the variable `name` is a setting of the sanitizers, which a sanitized
// build's test preset gives the tests for every binary they run.
inline bool is_sanitizer_setting(const std::string &name)
{
    const std::string ending = "SAN_OPTIONS";
    return name.size() > ending.size() &&
           name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// The environment a run's launcher gets: the one the test sets, whatever the
// caller's (its size, its LD_LIBRARY_PATH, its HOME, its TMPDIR): the search
// path, the sanitizers' settings, the run's own variables, then its raw
// entries as they stand.
inline std::vector<std::string> launcher_environment(const RunOptions &options)
{
    std::map<std::string, std::string> set = {{"PATH", test_search_path}};
    for (char **entry = environ; *entry != nullptr; ++entry) {
        std::string variable = *entry;
        size_t equals = variable.find('=');
        if (equals != std::string::npos && is_sanitizer_setting(variable.substr(0, equals)))
            set[variable.substr(0, equals)] = variable.substr(equals + 1);
    }
    for (const auto &[name, value] : options.env) {
        if (value)
            set[name] = *value;
        else
            set.erase(name);
    }
    std::vector<std::string> entries;
    entries.reserve(set.size() + options.raw_env.size());
    for (const auto &[name, value] : set)
        entries.emplace_back(name).append("=").append(value);
    entries.insert(entries.end(), options.raw_env.begin(), options.raw_env.end());
    return entries;
}

// The launcher's state as it comes from whoever started it, then the launcher.
[[noreturn]] inline void become_launcher(const std::string &where, const RunOptions &options,
                                         const std::string &out, const std::string &err,
                                         std::vector<std::string> command)
{
    setsid(); // signals to a group stay off the test, and its leftovers can be found
    if (!enter_directory(where, options))
        _exit(126);
    dup2(open(options.input.c_str(), O_RDONLY), 0);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    close_range(3, ~0u, 0);
    for (int fd : options.closed)
        close(fd);
    if (options.broken_stdout) {
        int ends[2];
        if (pipe(ends) != 0)
            _exit(126);
        dup2(ends[1], 1);
        close(ends[0]);
        close(ends[1]);
    }
    for (int sig : options.ignored)
        ignore_in_the_kernel(sig);
    block_in_the_kernel(options.blocked);
    if (options.umask)
        umask(*options.umask);
    if (options.file_size_limit) {
        rlimit limit{*options.file_size_limit, *options.file_size_limit};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (rlimit limit; options.soft_file_size_limit && getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = *options.soft_file_size_limit;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.descriptor_limit) {
        rlimit limit{*options.descriptor_limit, *options.descriptor_limit};
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    if ((options.stray_child || options.stray_child_runs) && fork() == 0) {
        if (options.stray_child_runs)
            pause(); // until the test ends its group
        _exit(0);
    }
    std::vector<char *> argv, envp;
    argv.reserve(command.size() + 1);
    for (auto &word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = launcher_environment(options);
    envp.reserve(environment.size() + 1);
    for (auto &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    if (options.last_step && !options.last_step())
        _exit(125);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

class Launcher : public testing::Test {
protected:
    void SetUp() override
    {
        root = make_temporary_directory("launcher");
        dir = root + "/card";
        fs::create_directory(dir);
    }
    void TearDown() override
    {
        for (pid_t session : sessions)
            end_session(session); // whatever the runs left behind
        fs::remove_all(root);
    }

    void install_probe(const std::string &name)
    {
        fs::path target = fs::path(dir) / name;
        fs::create_directories(target.parent_path());
        fs::copy_file(setting("PROBE"), target, fs::copy_options::overwrite_existing);
    }
    // A copy of the launcher under test in the card's directory, as a packager
    // puts it there, under `name`.
    std::string install_launcher_as(const std::string &name)
    {
        std::string copy = dir + "/" + name;
        fs::copy_file(setting("LAUNCHER"), copy);
        return copy;
    }
    void write_conf(const std::string &bytes) { write_file(dir + "/launcher.conf", bytes); }
    std::string log(const std::string &name = "demo")
    {
        return read_file(dir + "/" + name + "_launcher.log");
    }

    Outcome run(const RunOptions &options = {}, const std::string &launcher = setting("LAUNCHER"))
    {
        return run_in(dir, options, launcher);
    }

    Outcome run_in(const std::string &where, const RunOptions &options,
                   const std::string &launcher = setting("LAUNCHER"))
    {
        std::vector<std::string> command = options.via;
        std::istringstream runner(setting("LAUNCHER_RUNNER"));
        for (std::string word; runner >> word;)
            command.push_back(word);
        command.push_back(launcher);

        std::string out = root + "/stdout", err = root + "/stderr";
        pid_t pid = fork();
        if (pid == 0)
            become_launcher(where, options, out, err, command);
        sessions.push_back(pid);

        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                end_session(pid);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the launcher did not end within 60 s";
                break;
            }
            if (options.process_limit > 0 &&
                processes_in_session(pid).size() > options.process_limit) {
                end_session(pid);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "more than " << options.process_limit << " processes at once";
                break;
            }
            if (options.while_running)
                options.while_running(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Outcome result;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = read_file(out);
        result.err = read_file(err);
        if (std::string findings = setting("RUNNER_FINDINGS"); !findings.empty())
            EXPECT_FALSE(std::regex_search(result.err, std::regex(findings, std::regex::multiline)))
                << result.err;
        return result;
    }

    std::string root, dir;
    std::vector<pid_t> sessions; // of the launchers run, each its own session
};

// A run whose launcher.conf names the probe, installed as demo.
class DemoProbe : public Launcher {
protected:
    void SetUp() override
    {
        Launcher::SetUp();
        write_conf("demo\n");
        install_probe("demo");
        program = dir + "/demo";
    }
    std::string program;
};

// A run whose probe, once it has reported, writes its pid into `ready` and
// waits a minute for a signal to end it (PROBE_AWAIT_SIGNAL).
class AwaitingProbe : public DemoProbe {
protected:
    void SetUp() override
    {
        DemoProbe::SetUp();
        ready = root + "/ready";
    }
    // The game's pid, once it waits for a signal; 0 before.
    pid_t game() const
    {
        std::string pid = fs::exists(ready) ? read_file(ready) : "";
        return pid.empty() ? 0 : std::atoi(pid.c_str());
    }
    std::string ready;
};

// Whether the launcher is built for another machine than the tests, and so runs
// under an emulator.
inline bool emulated()
{
    utsname system{};
    return uname(&system) == 0 && setting("LAUNCHER_MACHINE") != system.machine;
}
