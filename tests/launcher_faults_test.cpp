// The launcher under faults: what it is started with, what the system refuses
// it, and what the program does.
#include "launcher_run.h"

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

TEST_F(Faults, WhenNoProcessCanBeCreatedTheMenuStartsAndNoLogIsTouched)
{
    write_file(dir + "/demo_launcher.log", "an earlier run\n");
    auto before = listing(dir);
    // A sanitized build's leak check at exit needs a process of its own: none here.
    Outcome r = run({.env = {{"PROBE_MARK", mark}, {"ASAN_OPTIONS", "detect_leaks=0"}},
                     .via = {setting("NO_FORK")}});

    EXPECT_EQ(r.out, menu_report() + "mark=absent\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(listing(dir), before);
    EXPECT_EQ(log(), "an earlier run\n");
}

TEST_F(Faults, ALogThatCannotBeOpenedLeavesTheStreamsAsTheyCame)
{
    fs::create_directory(dir + "/demo_launcher.log");
    Outcome r = run();

    EXPECT_EQ(r.out,
              banner(program) + probe_report(program, dir, "0 1 2", "apart") + menu_report());
    EXPECT_EQ(r.err, "probe stderr\n");
}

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
    std::string head = probe_log(program, dir);
    ASSERT_EQ(got.substr(0, head.size()), head);
    EXPECT_EQ(got.size(), head.size() + 2 * lines * 12);
    expect_numbered_lines(got, head.size(), lines);
}

struct ClosedStreams {
    const char *what;
    std::vector<int> closed;
    const char *program_descriptors;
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

    EXPECT_EQ(log(), probe_log(program, dir, GetParam().program_descriptors));
    std::string menu_dir = setting("STANDIN_MENU_DIR");
    EXPECT_EQ(read_file(menu_file).rfind("menu\nargc=1\nargv0=" + menu_dir + "/gp2xmenu\n", 0), 0u);
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Streams, StartedWithoutStreams,
                         testing::Values(ClosedStreams{"all_three", {0, 1, 2}, "1 2"},
                                         ClosedStreams{"stdin", {0}, "1 2"},
                                         ClosedStreams{"stdout", {1}, "0 1 2"},
                                         ClosedStreams{"stderr", {2}, "0 1 2"},
                                         ClosedStreams{"stdout_and_stderr", {1, 2}, "0 1 2"}),
                         [](const auto &info) { return std::string(info.param.what); });

TEST_F(Faults, KeyboardSignalsToTheWholeGroupEndTheProgramNotTheLauncher)
{
    for (int sig : {SIGINT, SIGQUIT}) {
        Outcome r = run({.env = {{"PROBE_GROUP_SIGNAL", std::to_string(sig)}}});

        EXPECT_EQ(log(), probe_log(program, dir)) << sig;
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

TEST_F(Faults, SignalsReceivedIgnoredAreHandedOnAsTheyCame)
{
    Outcome r = run({.env = {{"PROBE_GROUP_SIGNAL", std::to_string(SIGINT)}, {"PROBE_MARK", mark}},
                     .ignored = {SIGINT, SIGCHLD}});

    std::string ignored = std::to_string(SIGINT) + " " + std::to_string(SIGCHLD);
    EXPECT_EQ(log(), probe_log(program, dir, "0 1 2", ignored));
    EXPECT_EQ(r.out, menu_report("LD_LIBRARY_PATH unset", ignored) + "mark=present\n");
}

TEST_F(Faults, AChildTheProgramLeavesBehindDoesNotHoldBackTheMenu)
{
    Outcome r = run({.env = {{"PROBE_ORPHAN", "1"}, {"PROBE_MARK", mark}}});

    EXPECT_EQ(r.out, menu_report() + "mark=absent\n");
}

} // namespace
