// Signals from outside the program's group: a supervisor's, another terminal's,
// timeout's. The program is the job of whoever started the launcher, so each
// held signal sent to the launcher or its group from outside reaches the
// program's group, ends the program as it would have, and the launcher ends the
// log and starts the menu, once. (What the program and its children send stays
// held: launcher_program_test.cpp.)
#include "launcher_run.h"

namespace {

using namespace std::chrono_literals;

// How long a test waits for the launcher or the game to get somewhere.
constexpr auto step_limit = 20s;

class FromOutside : public AwaitingProbe {
protected:
    // The game's log, when it reported and then ended by `sig`.
    std::string ended_by(int sig, const std::string &described) const
    {
        return banner(program) + probe_report(program, dir) + "probe stderr\n" +
               signal_line(sig, described);
    }
};

struct OutsideSignal {
    std::string what;
    int number;
    bool to_group; // to the launcher's process group, else to the launcher
    std::string described;
    bool real_time = false;
    bool library_signal = false; // one of glibc's own two
};

void PrintTo(const OutsideSignal &c, std::ostream *os)
{
    *os << c.what;
}

class PassedOn : public FromOutside, public testing::WithParamInterface<OutsideSignal> {};

// The test itself stands outside the game's group, as a supervisor does.
TEST_P(PassedOn, EndsTheGameAndTheMenuFollowsOnce)
{
    const OutsideSignal &c = GetParam();
    if (std::to_string(c.number) == setting("RUNNER_KEEPS_SIGNAL"))
        GTEST_SKIP() << "the runner keeps this signal for itself";
    if (c.real_time && emulated())
        GTEST_SKIP() << "the emulator hands the host's real-time signals on under numbers of its "
                        "own, so the program's end names another";
    if (c.library_signal && !setting("RUNNER_KEEPS_LIBRARY_SIGNALS").empty())
        GTEST_SKIP() << "the runner keeps the signal from the launcher";
    bool sent = false;
    auto started = std::chrono::steady_clock::now();
    Outcome r = run({.env = {{"PROBE_AWAIT_SIGNAL", ready}}, .while_running = [&](pid_t launcher) {
                         if (!sent && game() > 0) {
                             kill(c.to_group ? -launcher : launcher, c.number);
                             sent = true;
                         }
                         if (!sent && std::chrono::steady_clock::now() - started > step_limit) {
                             ADD_FAILURE() << "the game never waited for the signal";
                             end_session(launcher);
                         }
                     }});

    EXPECT_EQ(log(), ended_by(c.number, c.described));
    EXPECT_EQ(r.out, menu_report()) << "the menu, exactly once";
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Senders, PassedOn,
    testing::Values(OutsideSignal{"a_supervisors_SIGTERM", SIGTERM, false, "Terminated"},
                    OutsideSignal{"another_terminals_SIGINT", SIGINT, false, "Interrupt"},
                    OutsideSignal{"SIGQUIT", SIGQUIT, false, "Quit"},
                    OutsideSignal{"SIGUSR1", SIGUSR1, false, "User defined signal 1"},
                    OutsideSignal{"SIGHUP_to_the_launchers_group", SIGHUP, true, "Hangup"},
                    OutsideSignal{"SIGTERM_to_the_launchers_group", SIGTERM, true, "Terminated"},
                    OutsideSignal{"a_real_time_signal", SIGRTMIN + 3, false, "Real-time signal 3",
                                  true},
                    OutsideSignal{"signal_32", 32, false, "Unknown signal 32", true, true}),
    [](const auto &info) { return info.param.what; });

// timeout signals the launcher and its group when its time is up, and only
// them: the game ends by the signal, and the menu comes back.
TEST_F(FromOutside, TimeoutsSignalEndsTheGame)
{
    Outcome r = run({.env = {{"PROBE_AWAIT_SIGNAL", ready}}, .via = {setting("TIMEOUT"), "2"}});

    EXPECT_EQ(log(), ended_by(SIGTERM, "Terminated"));
    EXPECT_EQ(r.out, menu_report()) << "the menu, exactly once";
    EXPECT_EQ(r.status, 124) << "timeout's own status for a command it timed out";
}

// The process that `parent` started first, in the session `parent` leads.
pid_t child_of(pid_t parent)
{
    for (pid_t member : processes_in_session(parent)) {
        std::string stat = read_file("/proc/" + std::to_string(member) + "/stat");
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        std::string state;
        pid_t its_parent = 0;
        if (fields >> state >> its_parent && its_parent == parent)
            return member;
    }
    return 0;
}

// A signal that comes while the launcher is still on its own way, before the
// program runs, waits for the program: here the log's open is held up by a
// second under a tracer, and the signal is sent meanwhile. The game ends by it
// as soon as it runs, before or after it has written some of its report.
TEST_F(FromOutside, ASignalBeforeTheGameStartsWaitsForIt)
{
    bool sent = false;
    std::string log_name = "demo_launcher.log";
    // A sanitized build's leak check cannot be traced.
    Outcome r = run({.env = {{"PROBE_AWAIT_SIGNAL", ready}, {"ASAN_OPTIONS", "detect_leaks=0"}},
                     .via = {setting("STRACE"), "-qq", "-P", log_name, "-e", "trace=open,openat",
                             "-e", "inject=open,openat:delay_exit=1000000", "-o", "/dev/null"},
                     .while_running = [&](pid_t tracer) {
                         pid_t launcher = child_of(tracer);
                         if (!sent && launcher > 0 && fs::exists(dir + "/" + log_name)) {
                             EXPECT_FALSE(game() > 0) << "sent after the game started";
                             kill(launcher, SIGTERM);
                             sent = true;
                         }
                     }});

    EXPECT_TRUE(sent);
    std::string written = log();
    EXPECT_EQ(written.rfind(banner(program), 0), 0u) << written;
    EXPECT_TRUE(written.ends_with(signal_line(SIGTERM, "Terminated"))) << written;
    EXPECT_EQ(r.out, menu_report()) << "the menu, exactly once";
    EXPECT_EQ(r.status, 0);
}

} // namespace
