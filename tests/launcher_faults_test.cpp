// The launcher under faults: what it is started with, what the system refuses
// it, and what the program does.
#include "launcher_run.h"
#include "root_steps.h"

#include <sys/stat.h>

namespace {

class Faults : public DemoProbe {
protected:
    void SetUp() override
    {
        DemoProbe::SetUp();
        mark = root + "/program-finished";
    }

    // What a run whose program starts on the launcher's own streams, which
    // stay apart, prints: the banner, the probe's report, the menu's.
    std::string started_on_own_streams() const
    {
        Received apart;
        apart.streams = "apart";
        apart.flags = "write-only";
        return banner(program) + probe_report(program, dir, apart) + menu_report();
    }

    // The program started without a log, after `why` on the launcher's output
    // and in launcher.log.
    void expect_started_without_a_log(const Outcome &r, const std::string &why)
    {
        EXPECT_EQ(r.out, why + started_on_own_streams());
        EXPECT_EQ(r.err, "probe stderr\n");
        EXPECT_EQ(read_file(dir + "/launcher.log"), why);
    }

    std::string mark;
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

// Neither log nor process: the banner and the failure go to the launcher's own
// output, after why there is no log.
TEST_F(Faults, WhenNeitherTheLogNorAProcessCanBeMadeTheLaunchersOutputSaysSo)
{
    fs::create_directory(dir + "/demo_launcher.log");
    Outcome r = run({.env = {{"PROBE_MARK", mark}, {"ASAN_OPTIONS", "detect_leaks=0"}},
                     .via = {setting("NO_FORK")}});

    std::string why = "Could not make the log demo_launcher.log: Is a directory\n";
    EXPECT_EQ(r.out, why + banner(program) + "FAILED !\nCould not start " + program +
                         ": Resource temporarily unavailable\n" + menu_report() + "mark=absent\n");
    EXPECT_EQ(read_file(dir + "/launcher.log"), why);
    EXPECT_EQ(r.status, 0);
}

// The program still starts, and why there is no log is said where the log
// would have said it: on the launcher's output and in launcher.log.
TEST_F(Faults, ALogThatCannotBeOpenedLeavesTheStreamsAsTheyCame)
{
    fs::create_directory(dir + "/demo_launcher.log");
    Outcome r = run();

    expect_started_without_a_log(r, "Could not make the log demo_launcher.log: Is a directory\n");
}

struct UnmadeLog {
    const char *what;
    std::string made;  // a directory made in the log's place, if any
    fs::perms opt;     // the mode of the log's directory
    const char *error; // the system's text
    bool unprivileged; // root may make a file in any directory
};

void PrintTo(const UnmadeLog &c, std::ostream *os)
{
    *os << c.what;
}

class AnAbsoluteNamesLog : public Faults, public testing::WithParamInterface<UnmadeLog> {};

// The hint for a name from "/" explains a log whose directory is missing
// (Launcher.SaysInLauncherLogWhyTheProgramLogCouldNotBeMade): where the log of
// such a name cannot be made for another reason, the message gives the
// system's alone, and the program starts on the launcher's own streams.
TEST_P(AnAbsoluteNamesLog, ThatCannotBeMadeForAnotherReasonGetsNoHint)
{
    const UnmadeLog &c = GetParam();
    if (c.unprivileged && geteuid() == 0)
        GTEST_SKIP() << "root may make a file in any directory; the suite's unprivileged run "
                        "covers it";
    write_conf("/opt/demo\n");
    install_probe("opt/demo");
    program = dir + "//opt/demo";
    if (!c.made.empty())
        fs::create_directory(dir + "/" + c.made);
    fs::permissions(dir + "/opt", c.opt);
    Outcome r = run();
    fs::permissions(dir + "/opt", fs::perms::owner_all);

    expect_started_without_a_log(
        r, std::string("Could not make the log .//opt/demo_launcher.log: ") + c.error + "\n");
}

INSTANTIATE_TEST_SUITE_P(Logs, AnAbsoluteNamesLog,
                         testing::Values(UnmadeLog{"a_directory_in_its_place",
                                                   "opt/demo_launcher.log", fs::perms::owner_all,
                                                   "Is a directory", false},
                                         UnmadeLog{"in_a_directory_its_user_may_not_write_in", "",
                                                   fs::perms::owner_read | fs::perms::owner_exec,
                                                   "Permission denied", true}),
                         [](const auto &info) { return std::string(info.param.what); });

// A FIFO in place of either file the launcher makes never keeps it waiting
// (opening one that nobody reads would wait for ever) and never gets a line.
// In place of the log it leaves the streams as they came, and the launcher says
// why on its output and in launcher.log; in place of launcher.log the message
// stays on the launcher's output.
TEST_F(Faults, AFifoInPlaceOfAFileItMakesGetsNothing)
{
    const std::string started = started_on_own_streams(),
                      refused = "Could not make the log demo_launcher.log: it is a FIFO\n",
                      no_settings = "Could not read launcher.conf\n";
    const struct {
        const char *what;
        const char *fifo; // the file in whose place it stands
        bool settings;    // whether launcher.conf names the program
        bool read;        // whether someone has the FIFO open for reading
        std::string out, err;
        std::optional<std::string> launcher_log; // where launcher.log is no FIFO
    } cases[] = {
        {"a log nobody reads", "demo_launcher.log", true, false, refused + started,
         "probe stderr\n", refused},
        {"a log that is read", "demo_launcher.log", true, true, refused + started, "probe stderr\n",
         refused},
        {"a launcher.log nobody reads", "launcher.log", false, false, no_settings + menu_report(),
         "", std::nullopt},
        {"a launcher.log that is read", "launcher.log", false, true, no_settings + menu_report(),
         "", std::nullopt},
    };
    for (const auto &c : cases) {
        fs::remove(dir + "/demo_launcher.log");
        fs::remove(dir + "/launcher.log");
        if (c.settings)
            write_conf("demo\n");
        else
            fs::remove(dir + "/launcher.conf");
        std::string fifo = dir + "/" + c.fifo;
        ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << c.what;
        int reader = c.read ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        Outcome r = run();

        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        if (c.launcher_log)
            EXPECT_EQ(read_file(dir + "/launcher.log"), *c.launcher_log) << c.what;
        if (reader >= 0) {
            char byte;
            EXPECT_EQ(read(reader, &byte, 1), 0) << c.what << ": the FIFO got a line";
            close(reader);
        }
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

    expect_started_without_a_log(
        r, "Could not make the log demo_launcher.log: it is a symbolic link\n");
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

// A log with other names (`ln save.dat demo_launcher.log`, on a PC's file
// system) is that other file: emptied and written, it would lose the save. It
// is refused as a symbolic link is, in words of its own, before anything
// empties it, and the file and its names are left as they were.
TEST_F(Faults, ALogWithOtherNamesIsRefusedAndLeftAsItWas)
{
    const std::string saved = "level 3, 1200 points\n", log_path = dir + "/demo_launcher.log";
    write_file(root + "/save.dat", saved);
    ASSERT_EQ(link((root + "/save.dat").c_str(), log_path.c_str()), 0);
    Outcome r = run();

    expect_started_without_a_log(
        r, "Could not make the log demo_launcher.log: it has other names (hard links)\n");
    EXPECT_EQ(read_file(root + "/save.dat"), saved) << "the save beside the game";
    struct stat file;
    ASSERT_EQ(stat(log_path.c_str(), &file), 0);
    EXPECT_EQ(file.st_nlink, 2u);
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

// Without /proc the launcher cannot tell its own file, so it checks neither
// its ancestors nor the program against it, and the program starts as ever.
TEST_F(Faults, WithoutProcTheProgramSimplyStarts)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can unmount /proc for the launcher";
    if (!setting("RUNNER_NEEDS_PROC").empty())
        GTEST_SKIP() << "the runner cannot start without /proc";
    if (!granted(without_proc))
        GTEST_SKIP() << "this system refuses root a mount namespace of its own";
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers in the probe and the menu read their own files in /proc";
#endif
    Outcome r = run({.last_step = without_proc});

    // The probe and the menu read their descriptors in /proc.
    Received blind;
    blind.descriptors = "unknown";
    blind.input = "closed";
    EXPECT_EQ(log(), probe_log(program, dir, blind));
    Received menu = menu_received();
    menu.descriptors = blind.descriptors;
    menu.input = blind.input;
    EXPECT_EQ(r.out, menu_report(menu));
    EXPECT_EQ(r.status, 0);
}

// A /proc of the launcher's own, whose chain of 65 ancestors is made up above
// its real parent, with the launcher's file run by the ancestor at `place`.
std::function<bool()> launcher_among_ancestors_at(int place)
{
    return [place] {
        std::vector<MadeUpProcess> chain;
        pid_t pid = getppid();
        for (int at = 1; at <= 65; ++at) {
            pid_t parent = at < 65 ? made_up_pid(at) : 0;
            chain.push_back({pid, parent, setting(at == place ? "LAUNCHER" : "PROBE")});
            pid = parent;
        }
        return own_mount_namespace() && proc_with(chain);
    };
}

// A sanitized build's leak check reads /proc/PID of its own process, which a
// made-up /proc lacks for the processes started after it was made.
const std::map<std::string, std::optional<std::string>> no_leak_check = {
    {"ASAN_OPTIONS", "detect_leaks=0"}};

// The walk up its ancestors is bounded: the 64th is looked at, the 65th no more.
TEST_F(Faults, LooksForItselfAmong64AncestorsAndNoFurther)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can mount a /proc of the launcher's own";
    if (!granted(launcher_among_ancestors_at(64)))
        GTEST_SKIP() << "this system refuses root a mount namespace with a /proc of its own";
    Outcome r = run({.env = no_leak_check, .last_step = launcher_among_ancestors_at(64)});
    EXPECT_EQ(r.out, "Launcher started under itself: nothing is started\n") << "the 64th";
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(dir + "/demo_launcher.log"));

    r = run({.env = no_leak_check, .last_step = launcher_among_ancestors_at(65)});
    EXPECT_EQ(log(), probe_log(program, dir)) << "the 65th";
    EXPECT_EQ(r.out, menu_report());
    EXPECT_EQ(r.status, 0);
}

// An ancestor's file is looked at where its text is of the launcher's own size,
// as its stat and the launcher's give them, or where either size is unknown.
// Then the launcher above is found by its file alone, whatever its stat says.
// A /proc of the launcher's own whose only ancestor runs the launcher's file,
// with a stat of `ancestor_text` (0: no size), and where `own_text_unknown`, a
// made-up /proc/self of the launcher's file whose stat gives no size.
std::function<bool()> launcher_above_with(unsigned long ancestor_text, bool own_text_unknown)
{
    return [=] {
        return own_mount_namespace() &&
               proc_with({{getppid(), 0, setting("LAUNCHER"), ancestor_text}},
                         own_text_unknown ? setting("LAUNCHER") : "");
    };
}

void expect_found_above(const Outcome &r)
{
    EXPECT_EQ(r.out, "Launcher started under itself: nothing is started\n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(Faults, LooksAtAnAncestorsFileWhereItsTextSizeIsUnknown)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can mount a /proc of the launcher's own";
    if (!granted(launcher_above_with(0, false)))
        GTEST_SKIP() << "this system refuses root a mount namespace with a /proc of its own";
    expect_found_above(run({.env = no_leak_check, .last_step = launcher_above_with(0, false)}));
}

// The launcher's own stat reads 0 under an emulator, which shows its own
// fields there: then every ancestor has its file looked at, whatever its size.
TEST_F(Faults, LooksAtEveryAncestorsFileWhereItsOwnTextSizeIsUnknown)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can mount a /proc of the launcher's own";
    if (!setting("LAUNCHER_RUNNER").empty())
        GTEST_SKIP() << "the runner reads the made-up /proc/self as its own";
    if (!granted(launcher_above_with(4096, true)))
        GTEST_SKIP() << "this system refuses root a mount namespace with a /proc of its own";
    expect_found_above(run({.env = no_leak_check, .last_step = launcher_above_with(4096, true)}));
}

// The system tells files apart by device and inode number: a file of another
// file system with the launcher's inode number is not the launcher, as the
// program nor as an ancestor's file. Fresh tmpfs mounts number their files
// alike, so the first file of each, the launcher's copy on one and the
// probe's on the other, share one.
TEST_F(Faults, AFileOfAnotherFileSystemWithTheLaunchersInodeNumberIsNotTheLauncher)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can mount file systems for the launcher";
    std::string first = root + "/first", second = root + "/second";
    fs::create_directory(first);
    fs::create_directory(second);
    std::string launcher = first + "/launcher.gpe", twin = second + "/twin";
    auto twins = [=] {
        struct stat one, other;
        return own_mount_namespace() && fresh_tmpfs({first, second}) &&
               copied(setting("LAUNCHER"), launcher) && copied(setting("PROBE"), twin) &&
               stat(launcher.c_str(), &one) == 0 && stat(twin.c_str(), &other) == 0 &&
               one.st_ino == other.st_ino && one.st_dev != other.st_dev;
    };
    auto twin_above = [=] { return twins() && proc_with({{getppid(), 0, twin}}); };
    if (!granted(twin_above))
        GTEST_SKIP() << "no two fresh tmpfs mounts here whose first files share an inode number, "
                        "or no /proc of the launcher's own";

    fs::remove(program);
    fs::create_symlink(twin, program);
    Outcome r = run({.last_step = twins}, launcher);
    EXPECT_EQ(log(), probe_log(program, dir)) << "the program";
    EXPECT_EQ(r.out, menu_report()) << "the program";

    fs::remove(program);
    install_probe("demo");
    r = run({.env = no_leak_check, .last_step = twin_above}, launcher);
    EXPECT_EQ(log(), probe_log(program, dir)) << "the parent's file";
    EXPECT_EQ(r.out, menu_report()) << "the parent's file";
}

// Signals received ignored reach the program and the menu ignored, glibc's own
// two signals among them, which the launcher holds by the system call itself.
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

// The numbers of `signals`, as the probe and the menu list them.
std::string numbers(std::vector<int> signals)
{
    std::sort(signals.begin(), signals.end());
    std::string list;
    for (int sig : signals)
        list += (list.empty() ? "" : " ") + std::to_string(sig);
    return list;
}

// glibc's own two signals, 32 and 33, that came at their default reach the
// program and the menu at their default, however many of the signals that the
// launcher holds off came ignored: SIGHUP alone, as nohup starts it, or all.
TEST_F(Faults, GlibcsTwoSignalsReachTheProgramAndTheMenuAsTheyCameUnderNohup)
{
    const struct {
        const char *what;
        std::vector<int> ignored;
    } cases[] = {
        {"SIGHUP, as nohup starts it", {SIGHUP}},
        {"SIGHUP, SIGINT and SIGQUIT, as a script starts nohup in the background",
         {SIGHUP, SIGINT, SIGQUIT}},
        {"every signal below 32 that ends a process and may be ignored",
         {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
          SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT}},
    };
    for (const auto &c : cases) {
        Outcome r = run({.ignored = c.ignored});

        Received received;
        received.ignored = numbers(c.ignored);
        EXPECT_EQ(log(), probe_log(program, dir, received)) << c.what;
        Received menu = menu_received();
        menu.ignored = received.ignored;
        EXPECT_EQ(r.out, menu_report(menu)) << c.what;
    }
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

// The same for glibc's own two signals, 32 and 33, which a launcher on glibc
// holds off too: sent to the launcher while the mask it received blocks them,
// neither is left pending for the menu, nor ignored, and the mask is handed
// on as it came.
TEST_F(Faults, GlibcsTwoSignalsThatCameBlockedAreNeitherLeftPendingNorIgnored)
{
    if (!setting("RUNNER_KEEPS_LIBRARY_SIGNALS").empty())
        GTEST_SKIP() << "the runner keeps the two signals from the launcher";
    for (int sig : {first_library_signal, last_library_signal}) {
        Outcome r = run({.env = {{"PROBE_PARENT_SIGNAL", std::to_string(sig)}},
                         .blocked = {first_library_signal, last_library_signal}});

        Received received;
        received.blocked = numbers({first_library_signal, last_library_signal});
        EXPECT_EQ(log(), probe_log(program, dir, received)) << sig;
        Received menu = menu_received();
        menu.blocked = received.blocked;
        EXPECT_EQ(r.out, menu_report(menu)) << sig;
        EXPECT_EQ(r.status, 0) << sig;
    }
}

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
// `>> /dev/stderr`, the fix the log's guide (docs/log.md) gives, lose nothing.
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

// Both files the launcher makes: the program's log, and launcher.log where
// there is none.
TEST_F(Faults, MakesItsFilesWithMode0666LessTheUmask)
{
    const struct {
        const char *file;
        bool settings; // whether launcher.conf names the program
        std::string bytes;
        const char *what;
    } cases[] = {
        {"demo_launcher.log", true, probe_log(program, dir), "write-only and append"},
        {"launcher.log", false, "Could not read launcher.conf\n", "the message alone"},
    };
    for (const auto &c : cases)
        for (mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
            if (c.settings)
                write_conf("demo\n");
            else
                fs::remove(dir + "/launcher.conf");
            std::string path = dir + "/" + c.file;
            fs::remove(path);
            run({.umask = mask});
            struct stat file;
            ASSERT_EQ(stat(path.c_str(), &file), 0) << c.file;
            EXPECT_EQ(file.st_mode & 07777, 0666 & ~mask) << c.file << " " << std::oct << mask;
            EXPECT_EQ(read_file(path), c.bytes) << c.file << ": " << c.what;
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
