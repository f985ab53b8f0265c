// The launcher on a terminal, as on a PC: the game runs in a process group of
// its own, which has the terminal's foreground for the run, so that Ctrl-C and
// Ctrl-Z reach the game; the launcher's group has it back before the menu.
// The terminal is a pseudo-terminal of the test's, the launcher's controlling
// terminal and its standard input.
#include "launcher_run.h"

#include <stdlib.h>

namespace {

using namespace std::chrono_literals;

// How long a step of a test waits for the launcher or the game to get there.
constexpr auto step_limit = 10s;

class OnATerminal : public DemoProbe {
protected:
    void SetUp() override
    {
        DemoProbe::SetUp();
        ready = root + "/ready";
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        terminal = ptsname(master);
    }
    void TearDown() override
    {
        close(master);
        Launcher::TearDown();
    }

    // Types `key` on the terminal, as the keyboard does.
    void type(char key) { ASSERT_EQ(write(master, &key, 1), 1); }
    pid_t foreground() const { return tcgetpgrp(master); }
    // The game's pid, once it waits for a signal.
    pid_t game() const { return fs::exists(ready) ? std::atoi(read_file(ready).c_str()) : 0; }

    // The game's log when it reported, then ended by Ctrl-C.
    std::string interrupted_log() const
    {
        Received received;
        received.input = terminal;
        received.terminal = "foreground";
        return banner(program) + probe_report(program, dir, received) + "probe stderr\n" +
               signal_line(SIGINT, "Interrupt");
    }
    // The menu's report, back in the terminal's foreground.
    std::string menu_in_the_foreground() const
    {
        Received menu = menu_received();
        menu.input = terminal;
        menu.terminal = "foreground";
        return menu_report(menu);
    }

    std::string ready, terminal;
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

} // namespace
