// The launcher on a terminal, as on a PC: the game runs in a process group of
// its own, which has the terminal's foreground for the run wherever the
// launcher's group has it, so that Ctrl-C and Ctrl-Z reach the game; the
// launcher's group has it back before the menu. The game stays the job of the
// shell that started the launcher: its stops stop the job, and fg and bg go on
// with it. The terminal is a pseudo-terminal of the test's, the launcher's
// controlling terminal; under bash it is the shell's too.
#include "launcher_run.h"

#include <poll.h>
#include <stdlib.h>

namespace {

using namespace std::chrono_literals;

// How long a step of a test waits for the launcher or the game to get there.
constexpr auto step_limit = 10s;

class OnATerminal : public AwaitingProbe {
protected:
    void SetUp() override
    {
        AwaitingProbe::SetUp();
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        terminal = ptsname(master);
    }
    void TearDown() override
    {
        hang_up();
        Launcher::TearDown();
    }
    // Closes the terminal, as a terminal window does when it is shut.
    void hang_up()
    {
        close(master);
        master = -1;
    }

    // Types `key` on the terminal, as the keyboard does.
    void type(char key) { ASSERT_EQ(write(master, &key, 1), 1); }
    pid_t foreground() const { return tcgetpgrp(master); }

    // The game's log when it reported, in the terminal's foreground, then ended
    // by `sig`: Ctrl-C's by default.
    std::string interrupted_log(int sig = SIGINT, const std::string &described = "Interrupt") const
    {
        Received received;
        received.input = terminal;
        received.terminal = "foreground";
        return banner(program) + probe_report(program, dir, received) + "probe stderr\n" +
               signal_line(sig, described);
    }
    // The menu's report, back in the terminal's foreground.
    std::string menu_in_the_foreground() const
    {
        Received menu = menu_received();
        menu.input = terminal;
        menu.terminal = "foreground";
        return menu_report(menu);
    }

    std::string terminal;
    int master = -1;
};

// Ctrl-C reaches the game's group, which has the terminal, and not the
// launcher's; the menu has the terminal back.
TEST_F(OnATerminal, CtrlCReachesTheGameAndTheMenuHasTheTerminalBack)
{
    bool typed = false;
    auto started = std::chrono::steady_clock::now();
    Outcome r = run({.env = {{"PROBE_AWAIT_SIGNAL", ready}},
                     .input = terminal,
                     .while_running = [&](pid_t launcher) {
                         if (!typed && game() > 0) {
                             EXPECT_EQ(foreground(), game()) << "the game's group has the terminal";
                             EXPECT_NE(foreground(), launcher);
                             type('\x03');
                             typed = true;
                         }
                         if (!typed && std::chrono::steady_clock::now() - started > step_limit) {
                             ADD_FAILURE() << "the game never waited for Ctrl-C";
                             end_session(launcher);
                         }
                     }});

    EXPECT_EQ(log(), interrupted_log());
    EXPECT_EQ(r.out, menu_in_the_foreground());
    EXPECT_EQ(r.status, 0);
}

// Ctrl-Z stops the game, and with it the launcher, as it stopped both when
// they were one group: the shell sees its job stopped, with the terminal back.
// Continued in the foreground (`fg`), the launcher hands the terminal to the
// game again and continues it, and Ctrl-C then ends it.
TEST_F(OnATerminal, CtrlZStopsTheGameAndTheLauncherTillTheShellContinuesThem)
{
    if (!setting("RUNNER_IGNORES_TERMINAL_STOPS").empty())
        GTEST_SKIP() << "the runner does not stop when the launcher stops itself";
    enum { WAITING, STOPPED, INTERRUPTED } step = WAITING;
    auto since = std::chrono::steady_clock::now();
    std::string shell_said = root + "/stderr";
    Outcome r =
        run({.env = {{"PROBE_AWAIT_SIGNAL", ready}},
             .input = terminal,
             .via = {setting("JOB_SHELL")},
             .while_running = [&](pid_t shell) {
                 if (step == WAITING && game() > 0 && foreground() == game()) {
                     type('\x1a');
                     step = STOPPED;
                     since = std::chrono::steady_clock::now();
                 } else if (step == STOPPED &&
                            read_file(shell_said).find("job_shell: stopped") != std::string::npos &&
                            foreground() == game()) {
                     type('\x03');
                     step = INTERRUPTED;
                 }
                 if (step != INTERRUPTED && std::chrono::steady_clock::now() - since > step_limit) {
                     ADD_FAILURE() << "stuck at step " << step;
                     end_session(shell);
                 }
             }});

    EXPECT_EQ(step, INTERRUPTED);
    EXPECT_EQ(log(), interrupted_log());
    EXPECT_EQ(r.out, menu_in_the_foreground());
    EXPECT_EQ(r.err, "job_shell: stopped\n") << "the job stopped once";
    EXPECT_EQ(r.status, 0);
}

// What comes from the terminal while the launcher's group has it (here the game
// gives it back) reaches the game: its interrupt and quit keys, and its hangup.
struct TerminalSignal {
    std::string what;
    char key; // typed, or 0: the terminal is closed
    int number;
    std::string described;
};

void PrintTo(const TerminalSignal &c, std::ostream *os)
{
    *os << c.what;
}

class FromTheTerminal : public OnATerminal, public testing::WithParamInterface<TerminalSignal> {};

TEST_P(FromTheTerminal, WhileTheLaunchersGroupHasItReachesTheGame)
{
    const TerminalSignal &c = GetParam();
    bool sent = false;
    auto started = std::chrono::steady_clock::now();
    Outcome r = run({.env = {{"PROBE_GIVE_TERMINAL_BACK", "parent"}, {"PROBE_AWAIT_SIGNAL", ready}},
                     .input = terminal,
                     .while_running = [&](pid_t launcher) {
                         if (!sent && game() > 0 && foreground() == launcher) {
                             if (c.key != 0)
                                 type(c.key);
                             else
                                 hang_up();
                             sent = true;
                         }
                         if (!sent && std::chrono::steady_clock::now() - started > step_limit) {
                             ADD_FAILURE() << "the game never gave the terminal back";
                             end_session(launcher);
                         }
                     }});

    EXPECT_EQ(log(), interrupted_log(c.number, c.described));
    Received menu = menu_received();
    // The terminal, closed, is no longer there to name, nor the menu's.
    menu.input = c.key != 0 ? terminal : terminal + " (deleted)";
    if (c.key != 0)
        menu.terminal = "foreground";
    EXPECT_EQ(r.out, menu_report(menu)) << "the menu, exactly once";
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, FromTheTerminal,
                         testing::Values(TerminalSignal{"ctrl_c", '\x03', SIGINT, "Interrupt"},
                                         TerminalSignal{"ctrl_backslash", '\x1c', SIGQUIT, "Quit"},
                                         TerminalSignal{"hangup", 0, SIGHUP, "Hangup"}),
                         [](const auto &info) { return info.param.what; });

// bash with job control on the terminal, started in the card's directory, as a
// packager tries the game on a PC: the test types its commands and the keys,
// and reads what the terminal shows.
class UnderBash : public OnATerminal {
protected:
    void SetUp() override
    {
        OnATerminal::SetUp();
        if (!setting("RUNNER_IGNORES_TERMINAL_STOPS").empty())
            GTEST_SKIP() << "the runner does not stop when the launcher stops itself";
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        menu = setting("STANDIN_MENU_DIR") + "/gp2xmenu";
    }

    // Starts bash, with the environment it passes on to the launcher.
    void start_bash(const std::map<std::string, std::string> &env)
    {
        shell = fork();
        if (shell == 0) {
            setsid();
            int tty = open(terminal.c_str(), O_RDWR);
            dup2(tty, 0);
            dup2(tty, 1);
            dup2(tty, 2);
            close_range(3, ~0u, 0);
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            std::vector<std::string> entries = {"PATH=/usr/bin:/bin", "HOME=" + root, "TERM=dumb",
                                                "PS1=bash$ "};
            for (const auto &[name, value] : env)
                entries.emplace_back(name).append("=").append(value);
            std::vector<char *> envp;
            envp.reserve(entries.size() + 1);
            for (auto &entry : entries)
                envp.push_back(entry.data());
            envp.push_back(nullptr);
            std::string bash = setting("BASH");
            const char *argv[] = {bash.c_str(),  "--norc", "--noprofile",
                                  "--noediting", "-i",     nullptr};
            execve(argv[0], const_cast<char **>(argv), envp.data());
            _exit(127);
        }
        sessions.push_back(shell);
        ASSERT_TRUE(shows("bash$ "));
        type_line("set -b");
        ASSERT_TRUE(shows("bash$ "));
    }

    // The launcher under test as a command line, after its runner if any.
    std::string launcher_command() const
    {
        std::string runner = setting("LAUNCHER_RUNNER");
        return (runner.empty() ? "" : runner + " ") + setting("LAUNCHER");
    }

    void type_line(const std::string &line)
    {
        for (char key : line + "\n")
            type(key);
    }

    // Reads what the terminal shows until `text` shows after what was awaited
    // before, or the step's limit has passed; tells which.
    bool shows(const std::string &text)
    {
        auto deadline = std::chrono::steady_clock::now() + step_limit;
        for (;;) {
            size_t at = screen.find(text, awaited);
            if (at != std::string::npos) {
                awaited = at + text.size();
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline || master < 0) {
                ADD_FAILURE() << "the terminal never showed \"" << text << "\"; it showed:\n"
                              << screen;
                return false;
            }
            pollfd ready_to_read{master, POLLIN, 0};
            poll(&ready_to_read, 1, 10);
            char bytes[4096];
            ssize_t got = read(master, bytes, sizeof bytes);
            if (got > 0)
                screen.append(bytes, size_t(got));
        }
    }

    // Waits until `holds` is true, at most a step's limit; tells whether it is.
    bool eventually(const std::function<bool()> &holds)
    {
        auto deadline = std::chrono::steady_clock::now() + step_limit;
        while (!holds()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // How often the terminal showed the menu's report.
    size_t menus_shown() const
    {
        size_t count = 0;
        for (size_t at = 0; (at = screen.find("argv0=" + menu, at)) != std::string::npos; ++at)
            ++count;
        return count;
    }

    // The state of the process `pid` (R, S, T...), or '\0' once it is gone.
    static char state_of(pid_t pid)
    {
        std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
        size_t end = stat.rfind(')');
        return end == std::string::npos || end + 2 >= stat.size() ? '\0' : stat[end + 2];
    }
    static pid_t parent_of(pid_t pid)
    {
        std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        return parent;
    }

    bool ends_with(const std::string &text, const std::string &end) const
    {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    }

    pid_t shell = 0;
    std::string screen, menu;
    size_t awaited = 0;
};

// Started in the background, the launcher leaves the terminal with the shell.
// Its game, reading the terminal from there, is stopped, and so is the job; fg
// gives the job the terminal, the launcher hands it to the game, and the game
// reads what is typed. The menu follows once, in the terminal's foreground.
TEST_F(UnderBash, AGameReadingTheTerminalFromTheBackgroundStopsTheJobAndFgLetsItRead)
{
    start_bash({{"PROBE_READ", "/dev/stdin"}});
    type_line(launcher_command() + " &");
    ASSERT_TRUE(shows("Stopped"));
    EXPECT_EQ(foreground(), shell) << "the terminal stays the shell's";
    type_line("fg");
    ASSERT_TRUE(eventually([&] { return foreground() != shell; }));
    type_line("hello");
    ASSERT_TRUE(shows("argv0=" + menu));
    ASSERT_TRUE(shows("bash$ "));

    std::string written = log();
    EXPECT_NE(written.find("\nread=hello\n"), std::string::npos) << written;
    EXPECT_TRUE(ends_with(written, exit_line(0))) << written;
    EXPECT_EQ(menus_shown(), 1u) << screen;
    EXPECT_NE(screen.find("terminal=foreground"), std::string::npos) << screen;
    EXPECT_EQ(foreground(), shell);
}

// The terminal closed while that job is stopped: the shell hangs its jobs up
// and continues them, the game ends by the hangup, and the menu starts.
TEST_F(UnderBash, AStoppedJobWhoseTerminalIsClosedEndsTheGameAndTheMenuStarts)
{
    std::string report = root + "/menu-report";
    start_bash({{"PROBE_READ", "/dev/stdin"}, {"MENU_REPORT", report}});
    type_line(launcher_command() + " &");
    ASSERT_TRUE(shows("Stopped"));
    hang_up();

    EXPECT_TRUE(eventually([&] { return fs::exists(report) && !read_file(report).empty(); }))
        << "the menu never started";
    std::string written = log();
    EXPECT_TRUE(ends_with(written, signal_line(SIGHUP, "Hangup"))) << written;
}

// In the foreground with its input from /dev/null, its output on the terminal,
// the game still gets the terminal: it reads /dev/tty, and Ctrl-C ends it.
TEST_F(UnderBash, WithInputFromDevNullTheGameStillHasTheTerminal)
{
    start_bash({{"PROBE_READ", "/dev/tty"}, {"PROBE_AWAIT_SIGNAL", ready}});
    type_line(launcher_command() + " </dev/null");
    ASSERT_TRUE(eventually([&] { return foreground() != shell; }));
    type_line("hello");
    ASSERT_TRUE(eventually([&] { return game() > 0; }));
    EXPECT_EQ(foreground(), game());
    type('\x03');
    ASSERT_TRUE(shows("argv0=" + menu));
    ASSERT_TRUE(shows("bash$ "));

    std::string written = log();
    EXPECT_NE(written.find("\nread=hello\n"), std::string::npos) << written;
    EXPECT_TRUE(ends_with(written, signal_line(SIGINT, "Interrupt"))) << written;
    EXPECT_EQ(menus_shown(), 1u) << screen;
    EXPECT_NE(screen.find("terminal=foreground"), std::string::npos) << screen;
}

// Ctrl-Z stops the job, and bg goes on with it in the background. fg of a job
// that runs sends it no SIGCONT: the job's group, the launcher's, has the
// terminal, and Ctrl-C and Ctrl-Z reach the game from there. Stopped so and
// brought back with fg, the game has the terminal again.
TEST_F(UnderBash, CtrlZThenBgThenFgLeavesTheGameTheKeys)
{
    start_bash({{"PROBE_AWAIT_SIGNAL", ready}});
    type_line(launcher_command());
    ASSERT_TRUE(eventually([&] { return game() > 0 && foreground() == game(); }));
    type('\x1a');
    ASSERT_TRUE(shows("Stopped"));
    type_line("bg");
    ASSERT_TRUE(shows("&"));
    EXPECT_TRUE(eventually([&] { return state_of(game()) != 'T'; })) << "the game goes on";
    EXPECT_EQ(foreground(), shell);
    type_line("fg");
    ASSERT_TRUE(eventually([&] { return foreground() != shell; }));
    type('\x1a');
    ASSERT_TRUE(shows("Stopped"));
    EXPECT_EQ(state_of(game()), 'T') << "Ctrl-Z stopped the game too";
    type_line("fg");
    ASSERT_TRUE(eventually([&] { return foreground() == game(); }))
        << "the game has the terminal after fg";
    type('\x03');
    ASSERT_TRUE(shows("argv0=" + menu));
    ASSERT_TRUE(shows("bash$ "));

    std::string written = log();
    EXPECT_TRUE(ends_with(written, signal_line(SIGINT, "Interrupt"))) << written;
    EXPECT_EQ(menus_shown(), 1u) << screen;
    EXPECT_NE(screen.find("terminal=foreground"), std::string::npos) << screen;
}

// ... and Ctrl-C, straight after fg of the job that runs in the background.
TEST_F(UnderBash, CtrlCAfterBgAndFgEndsTheGame)
{
    start_bash({{"PROBE_AWAIT_SIGNAL", ready}});
    type_line(launcher_command() + " &");
    ASSERT_TRUE(eventually([&] { return game() > 0; }));
    type_line("fg");
    ASSERT_TRUE(eventually([&] { return foreground() != shell; }));
    type('\x03');
    ASSERT_TRUE(shows("argv0=" + menu));

    EXPECT_TRUE(ends_with(log(), signal_line(SIGINT, "Interrupt"))) << log();
    EXPECT_EQ(menus_shown(), 1u) << screen;
}

// A game brought to the foreground while it runs in the background gets the
// terminal when it reads it, without the job stopping.
TEST_F(UnderBash, AGameBroughtToTheForegroundReadsTheTerminal)
{
    std::string go = root + "/go";
    fs::create_directory(go);
    start_bash({{"PROBE_RELEASE", go}, {"PROBE_READ", "/dev/tty"}});
    type_line(launcher_command() + " &");
    ASSERT_TRUE(eventually([&] { return fs::exists(go + "/go"); }));
    type_line("fg");
    ASSERT_TRUE(eventually([&] { return foreground() != shell; }));
    type_line("hello");
    write_file(go + "/done", "");
    ASSERT_TRUE(shows("argv0=" + menu));

    std::string written = log();
    EXPECT_NE(written.find("\nread=hello\n"), std::string::npos) << written;
    EXPECT_TRUE(ends_with(written, exit_line(0))) << written;
    EXPECT_EQ(screen.find("Stopped"), std::string::npos) << screen;
    EXPECT_EQ(menus_shown(), 1u) << screen;
}

// A game that hands the terminal to a child's group and ends: the launcher's
// group has it back before the menu, whichever of the game's groups held it.
TEST_F(UnderBash, TheTerminalComesBackFromWhicheverGroupOfTheGamesHeldIt)
{
    std::string release = root + "/release";
    start_bash({{"PROBE_HAND_TERMINAL", release}});
    type_line(launcher_command());
    ASSERT_TRUE(shows("argv0=" + menu));
    ASSERT_TRUE(shows("bash$ "));
    write_file(release, "");

    EXPECT_TRUE(ends_with(log(), exit_line(0))) << log();
    EXPECT_EQ(menus_shown(), 1u) << screen;
    EXPECT_NE(screen.find("terminal=foreground"), std::string::npos) << screen;
}

// ... but never from the shell itself, the session's leader: here the game
// gives it the terminal and ends, and the menu comes back in the background.
TEST_F(UnderBash, TheTerminalIsNeverTakenFromTheShell)
{
    start_bash({{"PROBE_GIVE_TERMINAL_BACK", "session"}});
    type_line(launcher_command());
    ASSERT_TRUE(shows("argv0=" + menu));
    ASSERT_TRUE(shows("bash$ "));

    EXPECT_TRUE(ends_with(log(), exit_line(0))) << log();
    EXPECT_EQ(menus_shown(), 1u) << screen;
    EXPECT_NE(screen.find("terminal=background"), std::string::npos) << screen;
}

// A stop that does not come from the terminal (kill -STOP from elsewhere) stops
// the game alone: the job goes on, and the launcher waits.
TEST_F(UnderBash, AGameStoppedFromElsewhereDoesNotStopTheJob)
{
    start_bash({{"PROBE_AWAIT_SIGNAL", ready}});
    type_line(launcher_command());
    ASSERT_TRUE(eventually([&] { return game() > 0 && foreground() == game(); }));
    pid_t launcher = parent_of(game());
    kill(game(), SIGSTOP);
    ASSERT_TRUE(eventually([&] { return state_of(game()) == 'T'; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(state_of(launcher), 'T') << "the launcher stopped too";
    EXPECT_EQ(screen.find("Stopped", awaited), std::string::npos) << screen;
    kill(game(), SIGCONT);
    type('\x03');
    ASSERT_TRUE(shows("argv0=" + menu));

    EXPECT_TRUE(ends_with(log(), signal_line(SIGINT, "Interrupt"))) << log();
    EXPECT_EQ(menus_shown(), 1u) << screen;
}

// After Ctrl-Z and fg every process of the game's group goes on: here the
// program that a wrapper script started, not the script alone.
TEST_F(UnderBash, AfterCtrlZAndFgEveryProcessOfTheGamesGroupGoesOn)
{
    executable_file(dir + "/wrapper", "#!/bin/sh\n./demo\n");
    write_conf("wrapper\n");
    start_bash({{"PROBE_AWAIT_SIGNAL", ready}});
    type_line(launcher_command());
    ASSERT_TRUE(eventually([&] { return game() > 0 && foreground() == getpgid(game()); }));
    type('\x1a');
    ASSERT_TRUE(shows("Stopped"));
    ASSERT_TRUE(eventually([&] { return state_of(game()) == 'T'; }));
    type_line("fg");
    EXPECT_TRUE(eventually([&] { return state_of(game()) != 'T'; }))
        << "the program the script started is still stopped";
    type('\x03');
    ASSERT_TRUE(shows("argv0=" + menu));
    EXPECT_EQ(menus_shown(), 1u) << screen;
}

// The CPU time that the process `pid` has used so far, in clock ticks.
long cpu_time_of(pid_t pid)
{
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    for (int at = 3; at <= 15 && fields >> field; ++at) {
        if (at == 14)
            user = std::stol(field);
        if (at == 15)
            system = std::stol(field);
    }
    return user + system;
}

// A launcher whose group no shell can stop: started in the background by a
// shell without job control that ends at once, it stands in an orphaned group,
// its input from /dev/null, its output on the terminal.
// Its game, stopped as it reads the terminal from the background, cannot use
// the terminal: the launcher hangs it up and continues it, once, as the system
// does a stopped group that nobody can continue any more.
// The game reads once the shell has the terminal back: sh, its job, started
// the launcher while it had the terminal, and the game reading then would read
// on in the foreground.
class Orphaned : public UnderBash {
protected:
    void start_orphaned_launcher(std::map<std::string, std::string> env)
    {
        std::string go = root + "/go";
        fs::create_directory(go);
        env["PROBE_RELEASE"] = go;
        start_bash(env);
        type_line("sh -c '" + launcher_command() + " &'");
        ASSERT_TRUE(shows("bash$ "));
        ASSERT_TRUE(eventually([&] { return fs::exists(go + "/go") && foreground() == shell; }));
        write_file(go + "/done", "");
    }
};

TEST_F(Orphaned, AGameThatCannotUseTheTerminalIsHungUp)
{
    std::string report = root + "/menu-report";
    start_orphaned_launcher({{"PROBE_READ", "/dev/tty"}, {"MENU_REPORT", report}});

    EXPECT_TRUE(eventually([&] { return fs::exists(report) && !read_file(report).empty(); }))
        << "the menu never started";
    EXPECT_TRUE(ends_with(log(), signal_line(SIGHUP, "Hangup"))) << log();
    EXPECT_EQ(foreground(), shell);
}

// A game that ignores the hangup and stops again is left stopped: the
// launcher waits for it without spinning, until it is ended from elsewhere.
TEST_F(Orphaned, AGameThatStopsAgainAfterTheHangupIsLeftStoppedWithoutASpin)
{
    std::string report = root + "/menu-report";
    start_orphaned_launcher({{"PROBE_IGNORE", std::to_string(SIGHUP)},
                             {"PROBE_READ", "/dev/tty"},
                             {"PROBE_STARTED", ready},
                             {"MENU_REPORT", report}});
    ASSERT_TRUE(eventually([&] { return fs::exists(ready); }));
    pid_t game = 0;
    ASSERT_TRUE(eventually([&] {
        for (pid_t member : processes_in_session(shell))
            if (member != shell && state_of(member) == 'T')
                game = member;
        return game > 0;
    })) << "the game never stopped";
    pid_t launcher = parent_of(game);
    long before = cpu_time_of(launcher);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(state_of(game), 'T') << "left stopped";
    EXPECT_LE(cpu_time_of(launcher) - before, 5) << "the launcher spins";
    kill(game, SIGKILL);

    EXPECT_TRUE(eventually([&] { return fs::exists(report) && !read_file(report).empty(); }))
        << "the menu never started";
    EXPECT_TRUE(ends_with(log(), signal_line(SIGKILL, "Killed"))) << log();
}

} // namespace
