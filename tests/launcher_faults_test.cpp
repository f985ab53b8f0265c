// The launcher under faults: what it is started with, what the system refuses
// it, and what the program does.
#include "launcher_run.h"

#include <sys/stat.h>

namespace {

class Faults : public Launcher {
protected:
    void SetUp() override
    {
        Launcher::SetUp();
        write_conf("demo\n");
        install_probe("demo");
        program = dir + "/demo";
        mark = root + "/program-finished";
    }
    std::string program, mark;
};

// The log is made before the program's process, so it can tell why there is none.
TEST_F(Faults, WhenNoProcessCanBeCreatedTheLogSaysSoAndTheMenuStarts)
{
    write_file(dir + "/demo_launcher.log", "an earlier run\n");
    auto before = listing(dir);
    // A sanitized build's leak check at exit needs a process of its own: none here.
    Outcome r = run({.env = {{"PROBE_MARK", mark}, {"ASAN_OPTIONS", "detect_leaks=0"}},
                     .via = {setting("NO_FORK")}});

    EXPECT_EQ(r.out, menu_report() + "mark=absent\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(listing(dir), before);
    EXPECT_EQ(log(), banner(program) + "FAILED !\nCould not start " + program +
                         ": Resource temporarily unavailable\n");
}

// The program still starts, and why there is no log is said where the log
// would have said it: on the launcher's output and in launcher.log.
TEST_F(Faults, ALogThatCannotBeOpenedLeavesTheStreamsAsTheyCame)
{
    fs::create_directory(dir + "/demo_launcher.log");
    Outcome r = run();

    Received apart;
    apart.streams = "apart";
    apart.flags = "write-only";
    std::string why = "Could not make the log demo_launcher.log: Is a directory\n";
    EXPECT_EQ(r.out, why + banner(program) + probe_report(program, dir, apart) + menu_report());
    EXPECT_EQ(r.err, "probe stderr\n");
    EXPECT_EQ(read_file(dir + "/launcher.log"), why);
}

// Opening a FIFO nobody reads would wait for ever; one that is read is no log.
// Either way it is named for what it is.
TEST_F(Faults, AFifoInPlaceOfTheLogLeavesTheStreamsAsTheyCame)
{
    std::string fifo = dir + "/demo_launcher.log";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    Received apart;
    apart.streams = "apart";
    apart.flags = "write-only";
    for (bool read : {false, true}) {
        int reader = read ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        Outcome r = run();
        std::string why = "Could not make the log demo_launcher.log: it is a FIFO\n";
        EXPECT_EQ(r.out, why + banner(program) + probe_report(program, dir, apart) + menu_report())
            << (read ? "a FIFO that is read" : "a FIFO nobody reads");
        EXPECT_EQ(r.err, "probe stderr\n");
        EXPECT_EQ(read_file(dir + "/launcher.log"), why);
        if (reader >= 0)
            close(reader);
    }
}

struct LinkedLog {
    const char *what;
    std::string target; // what the link in the log's place names, relative to it
    bool target_is_a_file;
};

void PrintTo(const LinkedLog &c, std::ostream *os)
{
    *os << c.what;
}

class ALinkInPlaceOfTheLog : public Faults, public testing::WithParamInterface<LinkedLog> {};

// A log opened through a link would empty what the link names (a save beside
// the game) and write the log into it, or be a device: it is refused as a FIFO
// is, and the link and what it names are left as they were.
TEST_P(ALinkInPlaceOfTheLog, IsRefusedAndWhatItNamesIsLeftAlone)
{
    const LinkedLog &c = GetParam();
    std::string saved = "level 3, 1200 points\n";
    write_file(root + "/save.dat", saved);
    std::string link = dir + "/demo_launcher.log";
    fs::create_symlink(c.target, link);
    Outcome r = run();

    Received apart;
    apart.streams = "apart";
    apart.flags = "write-only";
    std::string why = "Could not make the log demo_launcher.log: it is a symbolic link\n";
    EXPECT_EQ(r.out, why + banner(program) + probe_report(program, dir, apart) + menu_report());
    EXPECT_EQ(r.err, "probe stderr\n");
    EXPECT_EQ(read_file(dir + "/launcher.log"), why);
    EXPECT_EQ(fs::read_symlink(link), c.target);
    EXPECT_EQ(read_file(root + "/save.dat"), saved) << "the save beside the game";
    EXPECT_EQ(fs::exists(fs::path(dir) / c.target), c.target_is_a_file)
        << "no file made where the link points";
}

INSTANTIATE_TEST_SUITE_P(Targets, ALinkInPlaceOfTheLog,
                         testing::Values(LinkedLog{"to_a_save_file", "../save.dat", true},
                                         LinkedLog{"to_a_character_device", "/dev/null", true},
                                         LinkedLog{"to_nothing", "missing.log", false}),
                         [](const auto &info) { return std::string(info.param.what); });

// Splits what follows the probe's own lines into the two streams' numbered lines.
void expect_numbered_lines(const std::string &log, size_t from, long lines)
{
    long next_out = 1, next_err = 1, broken = 0;
    for (size_t at = from; at < log.size();) {
        size_t end = log.find('\n', at);
        std::string line = log.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? log.size() : end + 1;
        char tag = line.size() == 11 && line[1] == ' ' ? line[0] : '?';
        long number = tag == '?' ? 0 : std::atol(line.c_str() + 2);
        if (tag == 'o' && number == next_out)
            ++next_out;
        else if (tag == 'e' && number == next_err)
            ++next_err;
        else
            ++broken;
    }
    EXPECT_EQ(broken, 0) << "lines lost, mixed or out of order";
    EXPECT_EQ(next_out - 1, lines);
    EXPECT_EQ(next_err - 1, lines);
}

TEST_F(Faults, TensOfMebibytesOnBothStreamsAtOnceAllLandInOrder)
{
    const long bytes = 24L << 20, lines = bytes / 12;
    run({.env = {{"PROBE_FLOOD", std::to_string(bytes)}}});

    std::string got = log();
    std::string head = banner(program) + probe_report(program, dir) + "probe stderr\n";
    ASSERT_EQ(got.substr(0, head.size()), head);
    ASSERT_EQ(got.size(), head.size() + 2 * lines * 12 + exit_status_0.size());
    EXPECT_EQ(got.substr(got.size() - exit_status_0.size()), exit_status_0);
    expect_numbered_lines(got.substr(0, got.size() - exit_status_0.size()), head.size(), lines);
}

struct ClosedStreams {
    const char *what;
    std::vector<int> closed;
    const char *program_descriptors;
    const char *input;
};

void PrintTo(const ClosedStreams &c, std::ostream *os)
{
    *os << c.what;
}

class StartedWithoutStreams : public Faults, public testing::WithParamInterface<ClosedStreams> {};

TEST_P(StartedWithoutStreams, TheProgramStillWritesBothIntoTheLog)
{
    const auto &closed = GetParam().closed;
    if (!setting("RUNNER_NEEDS_STDERR").empty() && std::count(closed.begin(), closed.end(), 2))
        GTEST_SKIP() << "the runner cannot start without standard error";
    std::string menu_file = root + "/menu-report";
    Outcome r = run({.env = {{"MENU_REPORT", menu_file}}, .closed = GetParam().closed});

    Received received;
    received.descriptors = GetParam().program_descriptors;
    received.input = GetParam().input;
    EXPECT_EQ(log(), probe_log(program, dir, received));
    std::string menu_dir = setting("STANDIN_MENU_DIR");
    EXPECT_EQ(read_file(menu_file).rfind("menu\nargc=1\nargv0=" + menu_dir + "/gp2xmenu\n", 0), 0u);
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, StartedWithoutStreams,
                         testing::Values(ClosedStreams{"all_three", {0, 1, 2}, "1 2", "closed"},
                                         ClosedStreams{"stdin", {0}, "1 2", "closed"},
                                         ClosedStreams{"stdout", {1}, "0 1 2", "/dev/null"},
                                         ClosedStreams{"stderr", {2}, "0 1 2", "/dev/null"},
                                         ClosedStreams{
                                             "stdout_and_stderr", {1, 2}, "0 1 2", "/dev/null"}),
                         [](const auto &info) { return std::string(info.param.what); });

TEST_F(Faults, KeyboardSignalsToTheWholeGroupEndTheProgramNotTheLauncher)
{
    const std::pair<int, const char *> signals[] = {{SIGINT, "Interrupt"}, {SIGQUIT, "Quit"}};
    for (auto [sig, text] : signals) {
        Outcome r = run({.env = {{"PROBE_GROUP_SIGNAL", std::to_string(sig)}}});

        EXPECT_EQ(log(), banner(program) + probe_report(program, dir) + "probe stderr\n" +
                             signal_line(sig, text));
        EXPECT_EQ(r.out, menu_report()) << sig;
        EXPECT_EQ(r.status, 0) << sig;
    }
}

TEST_F(Faults, OutputNobodyReadsDoesNotStopTheProgramOrTheMenu)
{
    std::string started = root + "/program-started", menu_file = root + "/menu-report";
    fs::create_directory(dir + "/demo_launcher.log"); // the banner goes to the broken pipe
    run({.env = {{"PROBE_STARTED", started}, {"MENU_REPORT", menu_file}}, .broken_stdout = true});
    EXPECT_TRUE(fs::exists(started)) << "the program was not started";
    EXPECT_EQ(read_file(menu_file), menu_report());

    fs::remove(dir + "/launcher.conf"); // the launcher's own line goes to the broken pipe
    fs::remove(menu_file);
    run({.env = {{"MENU_REPORT", menu_file}}, .broken_stdout = true});
    EXPECT_TRUE(fs::exists(menu_file)) << "the menu was not started";
}

TEST_F(Faults, StartedInADirectoryThatIsGoneItReturnsToTheMenu)
{
    std::string gone = root + "/gone";
    fs::create_directory(gone);
    Outcome r = run_in(gone, {.directory_gone = true});

    EXPECT_EQ(r.out, "Could not read launcher.conf\n" + menu_report());
    EXPECT_EQ(r.status, 0);
}

// Whether a child of this process may detach a directory (enter_detached).
bool directories_can_be_detached(const std::string &where)
{
    pid_t child = fork();
    if (child == 0)
        _exit(enter_detached(where) ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// launcher.conf and the log can still be opened, but the program's path cannot
// be made: the start fails in the log and the menu starts.
TEST_F(Faults, ADirectoryWhosePathCannotBeReadFailsTheStartThenTheMenuStarts)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can unmount the launcher's directory from under it";
    if (!directories_can_be_detached(dir))
        GTEST_SKIP() << "this system refuses root a mount namespace of its own or a bind mount";
    Outcome r = run({.env = {{"PROBE_MARK", mark}}, .directory_detached = true});

    EXPECT_EQ(log(), "Could not read the current directory: No such file or directory\nFAILED !\n");
    EXPECT_EQ(r.out, menu_report() + "mark=absent\n");
    EXPECT_EQ(r.status, 0);
}

// glibc's own two signals among them, which the launcher holds by the system
// call itself.
TEST_F(Faults, SignalsReceivedIgnoredAreHandedOnAsTheyCame)
{
    const int real_time = SIGRTMIN + 1;
    // Where the runner keeps it from the launcher, it never reaches the probe either.
    const bool library_signal = setting("RUNNER_KEEPS_LIBRARY_SIGNALS").empty();
    RunOptions options{
        .env = {{"PROBE_GROUP_SIGNAL", std::to_string(SIGINT)}, {"PROBE_MARK", mark}},
        .ignored = {SIGINT, SIGCHLD, real_time}};
    if (library_signal)
        options.ignored.push_back(last_library_signal);
    Outcome r = run(options);

    Received received;
    received.ignored = std::to_string(SIGINT) + " " + std::to_string(SIGCHLD) + " " +
                       (library_signal ? std::to_string(last_library_signal) + " " : "") +
                       std::to_string(real_time);
    EXPECT_EQ(log(), probe_log(program, dir, received));
    Received menu = menu_received();
    menu.ignored = received.ignored;
    EXPECT_EQ(r.out, menu_report(menu) + "mark=present\n");
}

struct PendingSignal {
    const char *what;
    const char *variable; // whom the probe signals: PROBE_PARENT_SIGNAL or PROBE_GROUP_SIGNAL
    bool came_ignored;    // the launcher was started ignoring it too
};

void PrintTo(const PendingSignal &c, std::ostream *os)
{
    *os << c.what;
}

class HeldSignalsThatCameBlocked : public Faults,
                                   public testing::WithParamInterface<PendingSignal> {};

// A signal the launcher holds off that comes while the mask it received
// blocks it would wait through the menu's exec, and end the menu the moment
// the menu unblocks its signals: none is left pending for it. The mask itself,
// and a signal that came ignored, are handed on as they came.
TEST_P(HeldSignalsThatCameBlocked, AreNotLeftPendingForTheMenu)
{
    const PendingSignal &c = GetParam();
    RunOptions options{.env = {{c.variable, std::to_string(SIGTERM)}},
                       .blocked = {SIGHUP, SIGTERM}};
    if (c.came_ignored)
        options.ignored = {SIGTERM};
    Outcome r = run(options);

    Received received;
    received.blocked = std::to_string(SIGHUP) + " " + std::to_string(SIGTERM);
    received.ignored = c.came_ignored ? std::to_string(SIGTERM) : "";
    EXPECT_EQ(log(), probe_log(program, dir, received));
    Received menu = menu_received();
    menu.blocked = received.blocked;
    menu.ignored = received.ignored;
    EXPECT_EQ(r.out, menu_report(menu));
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, HeldSignalsThatCameBlocked,
    testing::Values(PendingSignal{"sent_to_the_launcher", "PROBE_PARENT_SIGNAL", false},
                    PendingSignal{"sent_to_the_launcher_ignored", "PROBE_PARENT_SIGNAL", true},
                    PendingSignal{"sent_to_the_program_s_group", "PROBE_GROUP_SIGNAL", false}),
    [](const auto &info) { return std::string(info.param.what); });

// The launcher blocks nothing for good, and standard input is not its to change.
TEST_F(Faults, TheSignalMaskAndStandardInputAreHandedOnAsTheyCame)
{
    std::string input = root + "/input";
    write_file(input, "for the program\n");
    Outcome r = run({.blocked = {SIGHUP, SIGUSR1, SIGTERM}, .input = input});

    Received received;
    received.input = input;
    received.blocked =
        std::to_string(SIGHUP) + " " + std::to_string(SIGUSR1) + " " + std::to_string(SIGTERM);
    EXPECT_EQ(log(), probe_log(program, dir, received));
    Received menu = menu_received();
    menu.input = received.input;
    menu.blocked = received.blocked;
    EXPECT_EQ(r.out, menu_report(menu));
}

TEST_F(Faults, AChildTheProgramLeavesBehindDoesNotHoldBackTheMenu)
{
    std::string release = root + "/release";
    Outcome r = run({.env = {{"PROBE_ORPHAN", release}, {"PROBE_MARK", mark}}});

    EXPECT_EQ(r.out, menu_report() + "mark=absent\n");
    write_file(release, "");
}

// Children of the program may write on after its end: the end line follows the
// program's own lines, stays whole, and the menu does not wait for them.
TEST_F(Faults, ChildrenWritingOnNeitherOverwriteTheEndLineNorHoldBackTheMenu)
{
    Outcome r = run({.env = {{"PROBE_WRITER", root}}});
    EXPECT_EQ(r.out, menu_report());
    write_file(root + "/stop", "");
    for (int tries = 0; tries < 60000 && !fs::exists(root + "/stopped"); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::string got = log();
    std::string head = banner(program) + probe_report(program, dir) + "probe stderr\n";
    ASSERT_EQ(got.substr(0, head.size()), head);
    std::istringstream rest(got.substr(head.size()));
    long end_lines = 0, next_writer = 1, broken = 0;
    for (std::string line; std::getline(rest, line);) {
        if (line + "\n" == exit_status_0)
            ++end_lines;
        else if (line + "\n" == numbered_line("writer", next_writer))
            ++next_writer;
        else
            ++broken;
    }
    EXPECT_EQ(end_lines, 1);
    EXPECT_EQ(broken, 0) << "lines overwritten or mixed";
}

// A script that reopens its output (bash and dash reopen /dev/stdout) gets a
// second open file of the log: it must append, not write over the banner.
TEST_F(Faults, AScriptReopeningItsOutputOverwritesNothing)
{
    fs::remove(program);
    write_file(program, "#!/bin/sh\necho one\necho two >> /dev/stdout\necho three\n");
    fs::permissions(program, fs::perms::owner_all);
    run();

    EXPECT_EQ(log(), banner(program) + "one\ntwo\nthree\n" + exit_status_0);
}

// A script's `> /dev/stderr` opens the log anew through /proc/self/fd/2 and
// empties it: the banner and every earlier line are gone, which the launcher
// cannot stop without standing between the program and its log. `>&2` and
// `>> /dev/stderr`, the fix the README gives, lose nothing.
TEST_F(Faults, AScriptReopeningItsStandardErrorEmptyingItLosesWhatCameBefore)
{
    const struct {
        const char *redirection;
        bool keeps;
    } cases[] = {{">&2", true}, {">> /dev/stderr", true}, {"> /dev/stderr", false}};
    for (const auto &c : cases) {
        fs::remove(program);
        executable_file(program, std::string("#!/bin/sh\necho one\necho warning ") + c.redirection +
                                     "\necho three\n");
        run();

        std::string expected = c.keeps ? banner(program) + "one\n" : "";
        expected += "warning\nthree\n" + exit_status_0;
        EXPECT_EQ(log(), expected) << c.redirection;
    }
}

// A helper left running by the previous run still holds that run's log open,
// at its old offset: its lines must land after the new run's, not over them.
TEST_F(Faults, AHelperOfThePreviousRunOverwritesNothingOfTheNext)
{
    std::string first = root + "/first";
    fs::create_directory(first);
    run({.env = {{"PROBE_LATE_WRITER", first}}});
    const long lines = 500;
    run({.env = {{"PROBE_LINES", std::to_string(lines)}, {"PROBE_RELEASE", first}}});

    std::string expected = banner(program) + probe_report(program, dir) + "probe stderr\n";
    for (long i = 1; i <= lines; ++i)
        expected += numbered_line(i % 2 ? "o" : "e", i);
    for (long i = 1; i <= 2000; ++i)
        expected += numbered_line("late", i);
    expected += exit_status_0;
    EXPECT_TRUE(log() == expected) << "lines of the new run lost or out of place";
}

// Past the file-size limit, writes fail with EFBIG and SIGXFSZ would kill the
// writer: the launcher must go on to the program and the menu regardless.
TEST_F(Faults, AFileSizeLimitNeverKeepsTheMenuAway)
{
    if (!setting("RUNNER_WRITES_FILES").empty())
        GTEST_SKIP() << "the runner writes files of its own, which the limit stops";
    std::string started = root + "/program-started", menu_started = root + "/menu-started";
    fs::remove(dir + "/launcher.conf"); // the launcher's own line meets the limit
    run({.env = {{"MENU_STARTED", menu_started}}, .file_size_limit = 0});
    EXPECT_TRUE(fs::exists(menu_started)) << "the menu was not started";

    write_conf("demo\n");
    fs::remove(menu_started);
    const rlim_t limit = 20; // the banner meets the limit and leaves no part of itself
    run({.env = {{"PROBE_STARTED", started}, {"MENU_STARTED", menu_started}},
         .file_size_limit = limit});
    EXPECT_EQ(log(), probe_report(program, dir).substr(0, limit)) << "the program's own, cut";
    EXPECT_TRUE(fs::exists(started)) << "the program was not started";
    EXPECT_TRUE(fs::exists(menu_started)) << "the menu was not started";
}

// The child that the launcher was started with, still running, holds the
// menu back on no path.
TEST_F(Faults, AChildStillRunningThatTheLauncherInheritedHoldsTheMenuBackOnNoPath)
{
    Outcome ran = run({.stray_child_runs = true});
    EXPECT_EQ(ran.out, menu_report()) << "a program that ran";

    fs::remove(program);
    Outcome failed = run({.stray_child_runs = true});
    EXPECT_EQ(failed.out, menu_report()) << "a failed start";

    Outcome no_fork = run({.env = {{"ASAN_OPTIONS", "detect_leaks=0"}},
                           .stray_child_runs = true,
                           .via = {setting("NO_FORK")}});
    EXPECT_EQ(no_fork.out, menu_report()) << "no process can be created";

    fs::remove(dir + "/launcher.conf");
    Outcome no_settings = run({.stray_child_runs = true});
    EXPECT_EQ(no_settings.out, "Could not read launcher.conf\n" + menu_report())
        << "settings that fail";
}

TEST_F(Faults, MakesTheLogWithMode0666LessTheUmask)
{
    for (mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
        fs::remove(dir + "/demo_launcher.log");
        run({.umask = mask});
        struct stat file;
        ASSERT_EQ(stat((dir + "/demo_launcher.log").c_str(), &file), 0);
        EXPECT_EQ(file.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
        EXPECT_EQ(log(), probe_log(program, dir)) << "write-only and append";
    }
}

// The menu cannot be started and nobody reads the launcher's output: it must
// still end with its status, not be killed by its own write.
TEST_F(Faults, AFailedMenuWithOutputNobodyReadsEndsWithStatusOne)
{
    if (fs::exists("/usr/gp2x/gp2xmenu"))
        GTEST_SKIP() << "this machine has a device menu";
    Outcome r = run({.broken_stdout = true}, setting("PRODUCTION_LAUNCHER"));
    EXPECT_EQ(r.status, 1);
}

// The log and what the program saved must be on the card when the menu is
// back: the sync comes after the program's end and its end line, and before the
// menu's start.
TEST_F(Faults, SyncsAfterTheProgramEndsAndBeforeTheMenuStarts)
{
    std::string trace = root + "/trace";
    Outcome r = run({.via = traced_into(trace)});
    ASSERT_EQ(r.out, menu_report());
    EXPECT_EQ(launcher_events(read_file(trace)), ending_in_order) << read_file(trace);
}

} // namespace
