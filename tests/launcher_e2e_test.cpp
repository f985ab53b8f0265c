// The launcher's behaviour on the road of one run and its usual failures.
#include "launcher_run.h"

namespace {

TEST_F(Launcher, RunsTheNamedProgramIntoItsLogThenBecomesTheMenu)
{
    write_conf("  demo  extra\nmore lines\n");
    install_probe("demo");
    Outcome r = run({{{"LD_LIBRARY_PATH", std::nullopt}}});

    std::string program = dir + "/demo";
    EXPECT_EQ(log(), probe_log(program, dir));
    EXPECT_EQ(r.out, menu_report());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST_F(Launcher, BannerBytesAreExact)
{
    write_conf("demo\n");
    install_probe("demo");
    run();
    std::string expected = "[ Starting\xC2\xA0]---{ " + dir + "/demo }-----------------------\n";
    std::string first_line = log().substr(0, log().find('\n') + 1);
    EXPECT_EQ(first_line, expected);
    EXPECT_EQ(first_line.size(), 46 - 2 + (dir + "/demo").size());
}

TEST_F(Launcher, SetsTheLibraryPathForTheProgramOnly)
{
    write_conf("demo");
    install_probe("demo");
    Outcome r = run({{{"LD_LIBRARY_PATH", "/inherited/lib:/more"}}});

    EXPECT_EQ(log(), probe_log(dir + "/demo", dir));
    EXPECT_EQ(r.out, menu_report("LD_LIBRARY_PATH=/inherited/lib:/more"));
}

TEST_F(Launcher, StartsAProgramByADirectoryPartAndLogsBesideIt)
{
    write_conf("bin/demo\n");
    install_probe("bin/demo");
    Outcome r = run();

    std::string program = dir + "/bin/demo";
    EXPECT_EQ(log("bin/demo"), probe_log(program, dir));
    EXPECT_EQ(r.out, menu_report());
}

TEST_F(Launcher, MakesTheLogAnewOnEveryRun)
{
    write_conf("demo");
    install_probe("demo");
    write_file(dir + "/demo_launcher.log", std::string(100000, 'x') + "\nold run\n");
    run();
    std::string first = log();
    run();
    EXPECT_EQ(log(), first);
    EXPECT_EQ(first, probe_log(dir + "/demo", dir));
}

TEST_F(Launcher, WaitsForTheProgramItselfNotForAnyChild)
{
    write_conf("demo");
    install_probe("demo");
    std::string mark = root + "/program-finished";
    Outcome r = run({{{"PROBE_MARK", mark}}, true});

    EXPECT_EQ(r.out, menu_report() + "mark=present\n");
}

struct FailedStart {
    const char *what;
    void (*prepare)(const std::string &program);
};

void PrintTo(const FailedStart &c, std::ostream *os)
{
    *os << c.what;
}

class FailedStarts : public Launcher, public testing::WithParamInterface<FailedStart> {};

TEST_P(FailedStarts, LeaveTheBannerAndFailedInTheLogThenTheMenu)
{
    write_conf("demo");
    GetParam().prepare(dir + "/demo");
    Outcome r = run();

    EXPECT_EQ(log(), banner(dir + "/demo") + "FAILED !\n");
    EXPECT_EQ(r.out, menu_report());
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, FailedStarts,
    testing::Values(FailedStart{"missing", [](const std::string &) {}},
                    FailedStart{"not_executable",
                                [](const std::string &program) {
                                    fs::copy_file(setting("PROBE"), program);
                                    fs::permissions(program,
                                                    fs::perms::owner_read | fs::perms::owner_write);
                                }},
                    FailedStart{"not_a_valid_executable",
                                [](const std::string &program) {
                                    write_file(program, std::string("\x7f") +
                                                            "ELF garbage, not a program\n");
                                    fs::permissions(program, fs::perms::owner_all);
                                }},
                    FailedStart{"a_directory",
                                [](const std::string &program) { fs::create_directory(program); }}),
    [](const auto &info) { return std::string(info.param.what); });

struct ProgramEnd {
    const char *what;
    const char *variable;
    const char *value;
};

void PrintTo(const ProgramEnd &c, std::ostream *os)
{
    *os << c.what;
}

class ProgramEnds : public Launcher, public testing::WithParamInterface<ProgramEnd> {};

TEST_P(ProgramEnds, AnyWayTheMenuFollows)
{
    write_conf("demo");
    install_probe("demo");
    std::string mark = root + "/program-finished";
    Outcome r = run({{{GetParam().variable, GetParam().value}, {"PROBE_MARK", mark}}});

    EXPECT_EQ(log().rfind(banner(dir + "/demo") + probe_report(dir + "/demo", dir), 0), 0u);
    EXPECT_EQ(r.out, menu_report() + "mark=present\n");
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, ProgramEnds,
                         testing::Values(ProgramEnd{"exit_0", "PROBE_EXIT", "0"},
                                         ProgramEnd{"exit_3", "PROBE_EXIT", "3"},
                                         ProgramEnd{"exit_255", "PROBE_EXIT", "255"},
                                         ProgramEnd{"segfault", "PROBE_SIGNAL", "11"},
                                         ProgramEnd{"abort", "PROBE_SIGNAL", "6"},
                                         ProgramEnd{"killed", "PROBE_SIGNAL", "9"}),
                         [](const auto &info) { return std::string(info.param.what); });

TEST_F(Launcher, KeepsEveryLineOfBothStreamsInOrder)
{
    write_conf("demo");
    install_probe("demo");
    const long lines = 50000;
    run({{{"PROBE_LINES", std::to_string(lines)}}});

    std::string expected = probe_log(dir + "/demo", dir);
    for (long i = 1; i <= lines; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%c %09ld\n", i % 2 ? 'o' : 'e', i);
        expected += line;
    }
    std::string got = log();
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the log differs from the lines written, in order";
}

TEST_F(Launcher, WithoutTheMenuSaysSoAndExitsWithStatusOne)
{
    if (fs::exists("/usr/gp2x/gp2xmenu"))
        GTEST_SKIP() << "this machine has a device menu";
    write_conf("demo");
    install_probe("demo");
    Outcome r = run({}, setting("PRODUCTION_LAUNCHER"));

    EXPECT_EQ(r.out, "Could not execute /usr/gp2x/gp2xmenu\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(log(), probe_log(dir + "/demo", dir));
}

struct BadSettings {
    const char *what;
    void (*prepare)(const std::string &dir);
    const char *line;
};

void PrintTo(const BadSettings &c, std::ostream *os)
{
    *os << c.what;
}

class BadSettingsRuns : public Launcher, public testing::WithParamInterface<BadSettings> {};

TEST_P(BadSettingsRuns, StartNothingTouchNoLogAndReturnToTheMenu)
{
    install_probe("demo");
    write_file(dir + "/demo_launcher.log", "an earlier run\n");
    GetParam().prepare(dir);
    std::string mark = root + "/program-finished";
    auto before = listing(dir);
    Outcome r = run({{{"PROBE_MARK", mark}}});

    EXPECT_EQ(r.out, std::string(GetParam().line) + "\n" + menu_report() + "mark=absent\n");
    EXPECT_EQ(listing(dir), before);
    EXPECT_EQ(log(), "an earlier run\n");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BadSettingsRuns,
    testing::Values(
        BadSettings{"missing", [](const std::string &) {}, "Could not read launcher.conf"},
        BadSettings{"a_directory",
                    [](const std::string &dir) { fs::create_directory(dir + "/launcher.conf"); },
                    "Could not read launcher.conf"},
        BadSettings{"unreadable",
                    [](const std::string &dir) {
                        write_file(dir + "/launcher.conf", "demo\n");
                        fs::permissions(dir + "/launcher.conf", fs::perms::none);
                        if (geteuid() == 0) // root reads it anyway: use a directory instead
                            fs::remove(dir + "/launcher.conf"),
                                fs::create_directory(dir + "/launcher.conf");
                    },
                    "Could not read launcher.conf"},
        BadSettings{"empty", [](const std::string &dir) { write_file(dir + "/launcher.conf", ""); },
                    "No program name in launcher.conf"},
        BadSettings{"blanks_only",
                    [](const std::string &dir) { write_file(dir + "/launcher.conf", " \n\t\r\n"); },
                    "No program name in launcher.conf"},
        BadSettings{"name_of_256_bytes",
                    [](const std::string &dir) {
                        write_file(dir + "/launcher.conf", std::string(256, 'd') + "\n");
                    },
                    "Program name in launcher.conf is longer than 255 bytes"},
        BadSettings{"demo_and_a_zero_byte",
                    [](const std::string &dir) {
                        write_file(dir + "/launcher.conf", std::string("demo\0x\n", 7));
                    },
                    "Program name in launcher.conf holds a zero byte"}),
    [](const auto &info) { return std::string(info.param.what); });

TEST_F(Launcher, StartsAProgramPathOf99Bytes)
{
    std::string where = directory_of(root, 94); // 94 + "/demo" = 99 bytes
    write_file(where + "/launcher.conf", "demo");
    fs::copy_file(setting("PROBE"), where + "/demo");
    Outcome r = run_in(where, {});

    std::string program = where + "/demo";
    ASSERT_EQ(program.size(), 99u);
    EXPECT_EQ(read_file(where + "/demo_launcher.log"), probe_log(program, where));
    EXPECT_EQ(r.out, menu_report());
}

TEST_F(Launcher, RefusesAProgramPathOver99Bytes)
{
    for (size_t length : {95, 150, 400}) { // 95 + "/demo" = 100 bytes
        std::string where = directory_of(root + "/" + std::to_string(length), length);
        write_file(where + "/launcher.conf", "demo");
        fs::copy_file(setting("PROBE"), where + "/demo");
        Outcome r = run_in(where, {});

        EXPECT_EQ(read_file(where + "/demo_launcher.log"),
                  "Program path is longer than 99 bytes\nFAILED !\n")
            << length;
        EXPECT_EQ(r.out, menu_report());
    }
}

TEST_F(Launcher, TheDemoFindsItsLibraryOnlyThroughCorvelane)
{
    fs::copy(setting("DEMO_DIR"), dir, fs::copy_options::recursive);
    fs::remove(dir + "/demo_launcher.log");
    Outcome r = run();

    std::string program = dir + "/demo";
    EXPECT_EQ(log(), banner(program) + "demo started as " + program +
                         "\ndemo: this line went to standard error\n"
                         "demo: hello from libgreeting.so in ./Corvelane\n");
    EXPECT_EQ(r.out, menu_report());
}

} // namespace
