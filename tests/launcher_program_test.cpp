// What a program may do to the launcher that started it: signal its whole
// group or the launcher itself, start the launcher again, rename, lock away or
// replace its log, leave it no descriptors or no room. Whatever it does, the
// menu comes back exactly once.
#include "launcher_run.h"

#include <sys/stat.h>

namespace {

class ProgramDoes : public Launcher {
protected:
    void SetUp() override
    {
        Launcher::SetUp();
        write_conf("demo\n");
        program = dir + "/demo";
    }
    // The program a `#!/bin/sh` script, made executable.
    void install_script(const std::string &body) { executable_file(program, "#!/bin/sh\n" + body); }
    std::string program;
};

struct Signalling {
    std::string what;
    const char *script;    // the program, when it is a script
    const char *variable;  // or what the probe is asked to do
    std::string value;     // ... with this value
    int ends_by_signal;    // how the program ends: by this signal, or 0
    std::string described; // ... with this text
    bool real_time = false;
    bool library_signal = false; // one of glibc's own two
};

void PrintTo(const Signalling &c, std::ostream *os)
{
    *os << c.what;
}

class SignalsFromTheProgram : public ProgramDoes, public testing::WithParamInterface<Signalling> {};

// Whatever the program sends its group, or its parent, or a child of it sends
// its parent, must not end the launcher before the log is ended, synced and
// the menu is back; nor is what it sends the launcher passed back to it.
TEST_P(SignalsFromTheProgram, NeverEndTheLauncher)
{
    const Signalling &c = GetParam();
    if (c.script == nullptr && c.value == setting("RUNNER_KEEPS_SIGNAL"))
        GTEST_SKIP() << "the runner keeps this signal for itself";
    if (c.real_time && c.ends_by_signal != 0 && emulated())
        GTEST_SKIP() << "the emulator hands the host's real-time signals on under numbers of its "
                        "own, so the program's end names another";
    if (c.library_signal && !setting("RUNNER_KEEPS_LIBRARY_SIGNALS").empty())
        GTEST_SKIP() << "the runner keeps the signal from the launcher";
    std::string head = banner(program);
    RunOptions options;
    if (c.script != nullptr) {
        install_script(c.script);
        head += "game over\n";
    } else {
        install_probe("demo");
        options.env[c.variable] = c.value;
        // Lingering, the program would end by a signal passed back to it.
        options.env["PROBE_PAUSE"] = "200";
        head += probe_report(program, dir) + "probe stderr\n";
    }
    // The launcher gets a process group of its own, so that the program's
    // signals to its group stay off the tracer.
    std::string trace = root + "/trace";
    options.via = traced_into(trace);
    options.via.push_back("setsid");
    options.env["ASAN_OPTIONS"] =
        "detect_leaks=0"; // a sanitized build's leak check cannot be traced
    Outcome r = run(options);

    EXPECT_EQ(r.out, menu_report()) << "the menu, exactly once";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(log(), head + (c.ends_by_signal ? signal_line(c.ends_by_signal, c.described)
                                              : exit_line(0)));
    EXPECT_EQ(launcher_events(read_file(trace)), ending_in_order) << read_file(trace);
}

// Every signal the launcher holds off, as the README lists them, with the
// real-time range's ends and one within it.
std::vector<Signalling> every_held_signal()
{
    const struct {
        int number;
        const char *name, *described;
    } held[] = {
        {SIGHUP, "SIGHUP", "Hangup"},
        {SIGINT, "SIGINT", "Interrupt"},
        {SIGQUIT, "SIGQUIT", "Quit"},
        {SIGPIPE, "SIGPIPE", "Broken pipe"},
        {SIGALRM, "SIGALRM", "Alarm clock"},
        {SIGTERM, "SIGTERM", "Terminated"},
        {SIGUSR1, "SIGUSR1", "User defined signal 1"},
        {SIGUSR2, "SIGUSR2", "User defined signal 2"},
        {SIGXCPU, "SIGXCPU", "CPU time limit exceeded"},
        {SIGXFSZ, "SIGXFSZ", "File size limit exceeded"},
        {SIGVTALRM, "SIGVTALRM", "Virtual timer expired"},
        {SIGPROF, "SIGPROF", "Profiling timer expired"},
        {SIGIO, "SIGIO", "I/O possible"},
        {SIGPWR, "SIGPWR", "Power failure"},
        {SIGSTKFLT, "SIGSTKFLT", "Stack fault"},
    };
    std::vector<Signalling> rows;
    auto both_ways = [&rows](const std::string &name, int number, const std::string &described,
                             bool real_time) {
        rows.push_back({name + "_to_the_group", nullptr, "PROBE_GROUP_SIGNAL",
                        std::to_string(number), number, described, real_time});
        rows.push_back({name + "_to_the_launcher", nullptr, "PROBE_PARENT_SIGNAL",
                        std::to_string(number), 0, "", real_time});
    };
    for (const auto &signal : held)
        both_ways(signal.name, signal.number, signal.described, false);
    // The C library numbers its real-time signals from SIGRTMIN.
    both_ways("SIGRTMIN", SIGRTMIN, "Real-time signal 0", true);
    both_ways("SIGRTMAX", SIGRTMAX, "Real-time signal " + std::to_string(SIGRTMAX - SIGRTMIN),
              true);
    rows.push_back({"a_script_trapping_its_exit_with_kill_0",
                    "trap \"kill 0\" EXIT\nsleep 30 &\necho game over\n", nullptr, "", SIGTERM,
                    "Terminated"});
    rows.push_back(
        {"a_real_time_signal_to_the_launcher", nullptr, "PROBE_PARENT_SIGNAL", "40", 0, "", true});
    rows.push_back({"SIGTERM_from_a_child_of_the_program_to_the_launcher", nullptr,
                    "PROBE_HELPER_PARENT_SIGNAL", std::to_string(SIGTERM), 0, ""});
    // The two that glibc keeps for its threads, and its sigaction refuses.
    for (int number : {32, 33})
        rows.push_back({"signal_" + std::to_string(number) + "_to_the_launcher", nullptr,
                        "PROBE_PARENT_SIGNAL", std::to_string(number), 0, "", true, true});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Kills, SignalsFromTheProgram, testing::ValuesIn(every_held_signal()),
                         [](const auto &info) { return info.param.what; });

// A child the program leaves behind that signals "its group" once the menu
// runs, as a script's `trap "kill 0" EXIT` run late would: the program's group
// is its own, so the signal stays off the menu, which would die of it.
TEST_F(ProgramDoes, LeaveAChildThatSignalsItsGroupAndTheMenuIsNotReached)
{
    install_probe("demo");
    Outcome r = run({.env = {{"PROBE_LEFTOVER", root},
                             {"MENU_STARTED", root + "/menu-started"},
                             {"MENU_WAITS_FOR", root + "/sent"}}});

    EXPECT_TRUE(fs::exists(root + "/sent")) << "the child never sent its signal";
    EXPECT_EQ(log(), probe_log(program, dir));
    EXPECT_EQ(r.out, menu_report());
    EXPECT_EQ(r.status, 0) << "the menu's end";
}

// A wrapper script that runs the launcher again, with or without exec, would
// nest launchers for ever: the inner one starts nothing and says so in the
// outer one's log, and the menu comes back once. Without exec the shell stands
// between the two launchers, and a shell whose command name holds a ')' must
// not hide the launcher above it. On a card the two are often copies of one
// another: the zip's launcher.gpe, which `unzip -n` puts back, beside the one
// renamed for the game.
TEST_F(ProgramDoes, StartTheLauncherAgainAndNothingNests)
{
    if (!setting("LAUNCHER_RUNNER").empty())
        GTEST_SKIP() << "the runner, not the launcher, is the inner launcher's parent";
    install_launcher_as("launcher.gpe");
    install_launcher_as("mygame.gpe");
    const struct {
        const char *outer, *wrapper, *start;
    } wrappers[] = {
        {"launcher.gpe", "wrapper", "exec ./launcher.gpe"},
        {"launcher.gpe", "wrapper", "./launcher.gpe"},
        {"launcher.gpe", "wrap)per", "./launcher.gpe"},
        {"mygame.gpe", "wrapper", "exec ./launcher.gpe"},
        {"mygame.gpe", "wrapper", "./launcher.gpe"},
    };
    for (const auto &[outer, name, start] : wrappers) {
        write_conf(std::string(name) + "\n");
        executable_file(dir + "/" + name,
                        std::string("#!/bin/sh\ncd \"$(dirname \"$0\")\" && ") + start + "\n");
        // Should the inner launcher start, it would do so until no process can be made.
        Outcome r = run({.process_limit = 16}, dir + "/" + outer);

        EXPECT_EQ(log(name), banner(dir + "/" + name) +
                                 "Launcher started under itself: nothing is started\n" +
                                 exit_line(1))
            << outer << ", " << name << ": " << start;
        EXPECT_EQ(r.out, menu_report())
            << outer << ", " << name << ": " << start << ": the menu, exactly once";
        EXPECT_EQ(r.status, 0);
    }
}

// The menu is the launcher's process, but not its file: a launcher it starts
// has no launcher above it and runs as ever.
TEST_F(ProgramDoes, NothingWhenTheMenuStartsTheLauncherAgain)
{
    install_probe("demo");
    std::string again = setting("LAUNCHER_RUNNER") + " " + setting("LAUNCHER");
    Outcome r = run({.env = {{"MENU_STARTS", again}, {"MENU_STARTS_IN", dir}}});

    EXPECT_EQ(log(), probe_log(program, dir)) << "the second run's log";
    EXPECT_EQ(r.out, menu_report() + menu_report()) << "each launcher's menu";
}

struct LogFate {
    const char *what;
    const char *script;    // what the program does to its log
    const char *log_after; // where its log then is, the end line included
};

void PrintTo(const LogFate &c, std::ostream *os)
{
    *os << c.what;
}

class WhatTheProgramDoesToItsLog : public ProgramDoes,
                                   public testing::WithParamInterface<LogFate> {};

// The end line goes to the file the program's streams stood on, whatever became
// of its name, its mode or its directory.
TEST_P(WhatTheProgramDoesToItsLog, LeavesTheEndLineInTheFileItsStreamsStoodOn)
{
    install_script(std::string("echo before\n") + GetParam().script + "\necho after\n");
    Outcome r = run();
    fs::permissions(dir, fs::perms::owner_all); // for a directory it made unsearchable

    EXPECT_EQ(read_file(dir + "/" + GetParam().log_after),
              banner(program) + "before\nafter\n" + exit_status_0);
    EXPECT_EQ(r.out, menu_report());
}

INSTANTIATE_TEST_SUITE_P(
    Logs, WhatTheProgramDoesToItsLog,
    testing::Values(LogFate{"renamed", "mv demo_launcher.log moved.log", "moved.log"},
                    LogFate{"linked_elsewhere_and_unlinked",
                            "ln demo_launcher.log linked.log && rm demo_launcher.log",
                            "linked.log"},
                    LogFate{"made_read_only", "chmod 0444 demo_launcher.log", "demo_launcher.log"},
                    LogFate{"its_directory_made_unsearchable", "chmod 0 .", "demo_launcher.log"}),
    [](const auto &info) { return std::string(info.param.what); });

// A file the program makes in its log's place is its own. Once nothing holds
// the old log open, such a file can get its inode number back (ext4 gives it
// at once), so the program lets go of its streams and tries for that: the end
// line must still go where the streams stood, never into the new file.
TEST_F(ProgramDoes, ReplaceItsLogAndTheNewFileIsLeftAlone)
{
    std::string reused = root + "/inode-reused";
    install_script("old=$(stat -c %i demo_launcher.log)\n"
                   "exec >/dev/null 2>&1\n"
                   "tries=0\n"
                   "while [ $tries -lt 1000 ]; do\n"
                   "  rm demo_launcher.log && echo mine > demo_launcher.log\n"
                   "  [ \"$(stat -c %i demo_launcher.log)\" = \"$old\" ] && : > " +
                   reused +
                   " && break\n"
                   "  tries=$((tries + 1))\n"
                   "done\n");
    Outcome r = run();

    EXPECT_EQ(log(), "mine\n");
    EXPECT_EQ(r.out, menu_report());
    std::cout << "the old log's inode number came back: " << (fs::exists(reused) ? "yes" : "no")
              << "\n";
}

// Room for the log but not for the launcher's news of a failed start: the
// program still starts, its end is logged and the menu comes back. The child
// has the log's room once the log stands on its streams: there it still reads
// a script's first line for the warning, and a failed start's file for the
// reason, whose end line is then the child's status.
TEST_F(ProgramDoes, LeaveTheLauncherOneDescriptorAndAllStillHappens)
{
    if (!setting("LAUNCHER_RUNNER").empty())
        GTEST_SKIP() << "the runner needs descriptors of its own";
    install_probe("demo");
    Outcome r = run({.descriptor_limit = 4});
    EXPECT_EQ(log(), probe_log(program, dir));
    EXPECT_EQ(r.out, menu_report());

    const struct {
        const char *what, *bytes;
        std::string then; // what follows the banner
        const char *rest; // then the rest, as a pattern
    } cases[] = {
        {"a script with Windows line endings that still starts", "#!/bin/sh -e\r\necho never\r\n",
         "Warning: " + program +
             " has Windows line endings; its first line reads \"#!/bin/sh -e\\r\"\n",
         "[\\s\\S]*\nProgram ended with exit status [1-9][0-9]*\n"},
        {"a file without a #! line", "echo never\n",
         "FAILED !\nCould not start " + program +
             ": Exec format error (it has no #! line naming its interpreter)\n",
         "Program ended with exit status 1\n"},
        {"a script whose interpreter is missing", "#!/nonexistent/sh\necho never\n",
         "FAILED !\nCould not start " + program + ": its interpreter /nonexistent/sh is missing\n",
         "Program ended with exit status 1\n"},
    };
    for (const auto &c : cases) {
        executable_file(program, c.bytes);
        r = run({.descriptor_limit = 4});

        std::string head = banner(program) + c.then, got = log();
        EXPECT_EQ(got.substr(0, head.size()), head) << c.what;
        std::string rest = got.substr(std::min(head.size(), got.size()));
        EXPECT_TRUE(std::regex_match(rest, std::regex(c.rest))) << c.what << ": " << got;
        EXPECT_EQ(got.find("never"), std::string::npos) << c.what;
        EXPECT_EQ(r.out, menu_report()) << c.what;
    }
}

// A line of the launcher's own that the log has no room for leaves no part of
// itself there: at a file-size limit, and on a full card. So too where the
// program cleared the log's appending and moved its offset back, which the
// program's streams and the launcher's descriptor share: the part is taken
// back from the file's end, not from where the offset stood.
TEST_F(ProgramDoes, FillTheCardAndNoPartOfTheEndLineIsLeft)
{
    if (!setting("RUNNER_WRITES_FILES").empty())
        GTEST_SKIP() << "the runner writes files of its own, which the limit stops";
    install_probe("demo");
    std::string head = banner(program) + probe_report(program, dir) + "probe stderr\n";
    const struct {
        const char *what;
        std::optional<std::string> seek; // PROBE_SEEK: where the program moves the offset
    } cases[] = {
        {"the offset at the end", std::nullopt},
        {"the offset moved to the start", "0"},
        {"the offset moved into the banner", "10"},
    };
    for (const auto &c : cases) {
        Outcome r = run({.env = {{"PROBE_SEEK", c.seek}}, .file_size_limit = head.size() + 15});
        EXPECT_EQ(log(), head) << c.what << ": room for 15 bytes of the end line";
        EXPECT_EQ(r.out, menu_report()) << c.what;
    }
}

// A program that clears O_APPEND on the log it shares with the launcher (as
// fcntl(1, F_SETFL, O_NONBLOCK) does) and seeks back: the end line still goes
// at the end of the log, over nothing the program wrote.
TEST_F(ProgramDoes, ClearAppendingAndSeekBackAndTheEndLineStillEndsTheLog)
{
    install_probe("demo");
    Outcome r = run({.env = {{"PROBE_SEEK", "0"}}});
    EXPECT_EQ(log(), probe_log(program, dir));
    EXPECT_EQ(r.out, menu_report());
}

// The same past the launcher's file-size limit, which the program raised for
// itself: at the end of the log there is no room for any of the end line, and
// nothing the program wrote is cut.
TEST_F(ProgramDoes, WritePastTheLaunchersLimitAndSeekBackAndNothingOfItsOwnIsCut)
{
    if (!setting("RUNNER_WRITES_FILES").empty())
        GTEST_SKIP() << "the runner writes files of its own, which the limit stops";
    install_probe("demo");
    const rlim_t limit = 100 * rlim_t(1024); // ulimit -S -f 100
    const long written = 200000;
    Outcome r = run({.env = {{"PROBE_PAD", std::to_string(written)},
                             {"PROBE_SEEK", std::to_string(limit - 10)}},
                     .soft_file_size_limit = limit});

    std::string head = banner(program) + probe_report(program, dir) + "probe stderr\n";
    std::string got = log();
    ASSERT_EQ(got.size(), size_t(written)) << "the program's output, whole, and no end line";
    EXPECT_TRUE(got == head + std::string(written - head.size() - 1, 'p') + "\n");
    EXPECT_EQ(r.out, menu_report());
}

// A child of the program appends to the log right after the part of the end
// line that the launcher's limit left room for: taking that part back would
// cut the child's bytes, so it stays as it stands. The launcher's write is
// held up by the tracer for the child to come in between: only its writes to
// the log, not those an emulator makes of its own (qemu writes out the
// launcher's /proc/self/stat a field at a time).
TEST_F(ProgramDoes, LeaveAChildAppendingAfterAPartEndLineAndNoneOfItsBytesIsCut)
{
    if (!setting("RUNNER_WRITES_FILES").empty())
        GTEST_SKIP() << "the runner writes files of its own, which the limit stops";
    install_probe("demo");
    const rlim_t limit = 100 * rlim_t(1024);
    std::string trace = root + "/trace";
    Outcome r = run({.env = {{"PROBE_PAD", std::to_string(limit - 10)},
                             {"PROBE_FOLLOWER", root},
                             {"ASAN_OPTIONS", "detect_leaks=0"}},
                     .soft_file_size_limit = limit,
                     .via = {setting("STRACE"), "-qq", "-o", trace, "-e", "trace=write", "-P",
                             dir + "/demo_launcher.log", "-e", "inject=write:delay_exit=300000"}});
    for (int tries = 0; tries < 60000 && !fs::exists(root + "/followed"); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::string head = banner(program) + probe_report(program, dir) + "probe stderr\n";
    std::string padded = head + std::string(limit - 10 - head.size() - 1, 'p') + "\n";
    EXPECT_TRUE(log() == padded + exit_status_0.substr(0, 10) + "follower line\n")
        << "the log ends: " << log().substr(padded.size());
    EXPECT_EQ(r.out, menu_report());
}

TEST_F(ProgramDoes, FillASmallCardAndNoPartOfTheEndLineIsLeft)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small card needs root";
    // The script pads its log so that 15 bytes of the end line still fit in the
    // log's last page, then fills the card.
    std::string stage = root + "/stage", kept = root + "/kept.log";
    fs::create_directory(stage);
    write_file(stage + "/launcher.conf", "demo\n");
    write_file(stage + "/demo", "#!/bin/sh\n"
                                "page=$(getconf PAGESIZE)\n"
                                "size=$(stat -L -c %s /proc/$$/fd/1)\n"
                                "pad=$(( (2 * page - size - 1 - 15) % page ))\n"
                                "head -c $pad /dev/zero | tr '\\0' x; echo\n"
                                "cat /dev/zero > filler 2>/dev/null\n"
                                "exit 0\n");
    fs::permissions(stage + "/demo", fs::perms::owner_all);
    // The card lives in a mount namespace of its own, gone with its last process:
    // the log is copied out once the menu has ended.
    std::string mount_and_run = "card=$0 stage=$1 kept=$2; shift 2; "
                                "mount -t tmpfs -o size=256k card \"$card\" && "
                                "cp \"$stage\"/* \"$card\" && cd \"$card\" && \"$@\"; "
                                "status=$?; cp \"$card/demo_launcher.log\" \"$kept\"; exit $status";
    Outcome r = run({.via = {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh",
                             "-c", mount_and_run, dir, stage, kept}});
    if (r.status != 0 && !fs::exists(kept))
        GTEST_SKIP() << "no mount namespace for a small card here: " << r.err;

    std::string got = read_file(kept);
    std::string card_program = dir + "/demo";
    ASSERT_EQ(got.rfind(banner(card_program), 0), 0u) << got.substr(0, 200);
    std::string padding = got.substr(banner(card_program).size());
    EXPECT_EQ(padding, std::string(padding.size() - 1, 'x') + "\n")
        << "the log ends with the program's own last line, not part of the end line";
    EXPECT_EQ(r.out, menu_report());
}

} // namespace
