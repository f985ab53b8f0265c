// What the tests that boot an emulated handheld share: commands (the emulator,
// the FAT tools) run bounded in time, killed with SIGKILL at their limit or as
// soon as their output says enough, never outliving the test; the console's
// lines; and what fsck.fat says of a card whose power was cut.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

// How long one of the FAT tools may take over a card image.
constexpr std::chrono::seconds tool_limit(30);

inline std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

struct Ran {
    int status = -1; // exit status, or -1 when killed
    bool timed_out = false;
    bool stopped = false; // killed because `enough` said so
    std::string out;
    Clock::duration took{};
};

// The child's side of run(): dies with the test, reads nothing, writes to the pipe.
[[noreturn]] inline void become(const std::vector<std::string> &command, int out, bool with_stderr)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(out, 1);
    if (with_stderr)
        dup2(out, 2);
    std::vector<char *> argv;
    argv.reserve(command.size() + 1);
    for (const auto &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// Runs `command`, its standard output (and error, when asked) read into the
// result, and kills it with SIGKILL at once when `enough` says the output is
// enough, or when it outlasts `limit`. It never outlives this call.
inline Ran run(const std::vector<std::string> &command, Clock::duration limit,
               bool with_stderr = false,
               const std::function<bool(const std::string &)> &enough = nullptr)
{
    Ran ran;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return ran;
    auto start = Clock::now();
    pid_t child = fork();
    if (child == 0)
        become(command, ends[1], with_stderr);
    close(ends[1]);
    auto deadline = start + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            ran.timed_out = true;
            break;
        }
        pollfd ready{ends[0], POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        ssize_t got = read(ends[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        ran.out.append(chunk, static_cast<size_t>(got));
        if (enough && enough(ran.out)) {
            ran.stopped = true;
            break;
        }
    }
    if (ran.timed_out || ran.stopped)
        kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ran.took = Clock::now() - start;
    close(ends[0]);
    if (WIFEXITED(status))
        ran.status = WEXITSTATUS(status);
    return ran;
}

// The console's lines as written, without the terminal's carriage returns.
inline std::vector<std::string> console_lines(const std::string &console)
{
    std::vector<std::string> lines;
    for (std::string line : split(console, '\n')) {
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        lines.push_back(line);
    }
    return lines;
}

// What fsck.fat reports of a FAT file system whose power was cut while mounted:
// the dirty flag, which Linux keeps in the boot sector (offset 65), not in its backup.
inline bool is_dirty_flag_report(const std::string &line)
{
    static const std::vector<std::string> dirty_flag = {
        "There are differences between boot sector and its backup.",
        "This is mostly harmless. Differences: (offset:original/backup)",
        "  65:01/00",
        "  Not automatically fixing this.",
        "Dirty bit is set. Fs was not properly unmounted and some data may be corrupt.",
        " Automatically removing dirty bit.",
        "",
        "Leaving filesystem unchanged.",
    };
    return std::find(dirty_flag.begin(), dirty_flag.end(), line) != dirty_flag.end();
}

// The names in `directory` of the FAT image `card`, sorted, as mdir lists them
// (subdirectories with a "/"); `mdir` is the tool's path.
inline std::vector<std::string> card_directory(const std::string &mdir, const std::string &card,
                                               const std::string &directory)
{
    std::string here = "::/" + directory;
    Ran listed = run({mdir, "-b", "-i", card, here}, tool_limit);
    std::vector<std::string> names;
    if (listed.status != 0)
        return {"mdir could not list " + here};
    for (const auto &line : split(listed.out, '\n'))
        names.push_back(line.substr(std::min(line.size(), here.size() + 1)));
    std::sort(names.begin(), names.end());
    return names;
}

// Checks the waiting launcher's memory, as the meter game left it in `log`,
// against its budgets. A measurement on emulation: the figures are reported
// (on the output, and as properties whose names begin with `property_prefix`),
// and only a missed budget fails.
inline void expect_waiting_memory_within(const std::string &log, const std::string &where,
                                         const std::string &property_prefix,
                                         long anonymous_budget_kb, long pss_budget_kb)
{
    std::smatch pss, anonymous;
    ASSERT_TRUE(std::regex_search(log, pss, std::regex("\nmeter: launcher Pss: +([0-9]+) kB\n")))
        << log;
    ASSERT_TRUE(std::regex_search(log, anonymous,
                                  std::regex("\nmeter: launcher Anonymous: +([0-9]+) kB\n")))
        << log;
    long pss_kb = std::stol(pss[1]), anonymous_kb = std::stol(anonymous[1]);
    std::cout << "waiting launcher on " << where << ": Pss " << pss_kb << " kB, Anonymous "
              << anonymous_kb << " kB\n";
    testing::Test::RecordProperty(property_prefix + "pss_kb", static_cast<int>(pss_kb));
    testing::Test::RecordProperty(property_prefix + "anonymous_kb", static_cast<int>(anonymous_kb));
    EXPECT_LE(anonymous_kb, anonymous_budget_kb) << "anonymous memory over budget";
    EXPECT_LE(pss_kb, pss_budget_kb) << "Pss over budget";
}
