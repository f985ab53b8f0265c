// The launcher's behaviour on the road of one run and its usual failures.
#include "elf_headers.h"
#include "launcher_run.h"
#include "probe_file.h"
#include "root_steps.h"

#include <elf.h>

#include <cstring>
#include <iterator>

extern const char settings_variable[] = "E2E_SETTINGS";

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

// The banner's bytes as written out, the no-break space (C2 A0) and every dash
// among them; the run's own directory, which alone changes from run to run,
// stands as DIR.
TEST_F(Launcher, BannerBytesAreExact)
{
    write_conf("demo\n");
    install_probe("demo");
    run();
    std::string first_line = log().substr(0, log().find('\n') + 1);
    size_t at = first_line.find(dir + "/demo");
    ASSERT_NE(at, std::string::npos) << first_line;
    EXPECT_EQ(first_line.replace(at, dir.size(), "DIR"),
              "[ Starting\xC2\xA0]---{ DIR/demo }-----------------------\n");
}

TEST_F(Launcher, SetsTheLibraryPathForTheProgramOnly)
{
    write_conf("demo");
    install_probe("demo");
    Outcome r = run({{{"LD_LIBRARY_PATH", "/inherited/lib:/more"}}});

    EXPECT_EQ(log(), probe_log(dir + "/demo", dir));
    Received menu = menu_received();
    menu.libraries = "LD_LIBRARY_PATH=/inherited/lib:/more\n";
    EXPECT_EQ(r.out, menu_report(menu));
}

bool is_library_path(const std::string &entry)
{
    return entry.rfind("LD_LIBRARY_PATH=", 0) == 0;
}

// The loader takes the last of several settings, so the program must get one
// alone; the menu gets the launcher's environment exactly as it came.
TEST_F(Launcher, GivesTheProgramOneLibraryPathHoweverManyItReceived)
{
    write_conf("demo");
    install_probe("demo");
    std::string program_env = root + "/program-env", menu_env = root + "/menu-env";
    Outcome r = run({.env = {{"LD_LIBRARY_PATH", "/first"},
                             {"PROBE_ENVIRONMENT", program_env},
                             {"MENU_ENVIRONMENT", menu_env}},
                     .raw_env = {"LD_LIBRARY_PATH=/second", "LD_LIBRARY_PATH=/third"}});

    EXPECT_EQ(log(), probe_log(dir + "/demo", dir));
    std::vector<std::string> received = environment_in(menu_env);
    std::vector<std::string> library_paths;
    std::copy_if(received.begin(), received.end(), std::back_inserter(library_paths),
                 is_library_path);
    EXPECT_EQ(library_paths,
              (std::vector<std::string>{"LD_LIBRARY_PATH=/first", "LD_LIBRARY_PATH=/second",
                                        "LD_LIBRARY_PATH=/third"}));
    std::vector<std::string> given = environment_in(program_env);
    EXPECT_EQ(std::count_if(given.begin(), given.end(), is_library_path), 1);
    EXPECT_EQ(given.back(), "LD_LIBRARY_PATH=./Corvelane");
    std::erase_if(received, is_library_path);
    std::erase_if(given, is_library_path);
    EXPECT_EQ(given, received) << "the rest of the environment, in its order";
    Received menu = menu_received();
    menu.libraries = "LD_LIBRARY_PATH=/first\nLD_LIBRARY_PATH=/second\nLD_LIBRARY_PATH=/third\n";
    EXPECT_EQ(r.out, menu_report(menu));
}

// Sets variables of this process for as long as it lives, then puts them back.
class CallersVariables {
public:
    explicit CallersVariables(const std::map<std::string, std::string> &set)
    {
        for (const auto &[name, value] : set) {
            const char *was = std::getenv(name.c_str());
            before[name] = was != nullptr ? std::optional<std::string>(was) : std::nullopt;
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    CallersVariables(const CallersVariables &) = delete;
    CallersVariables &operator=(const CallersVariables &) = delete;
    ~CallersVariables()
    {
        for (const auto &[name, value] : before)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> before;
};

// Each run's launcher gets the environment its test sets, whatever the
// caller's: of the many variables of the test's own process, a library path
// among them, the menu, which gets the launcher's environment as it came,
// receives none.
TEST_F(Launcher, RunsWithTheEnvironmentItsTestSetsWhateverTheCallers)
{
    write_conf("demo");
    install_probe("demo");
    std::map<std::string, std::string> callers = {
        {"LD_LIBRARY_PATH", "/caller/lib"}, {"HOME", "/caller/home"},
        {"TMPDIR", "/caller/tmp"},          {"LANG", "de_DE.UTF-8"},
        {"TERM", "caller-terminal"},        {"PATH", "/caller/bin"}};
    for (int i = 0; i < 100; ++i)
        callers["CALLER_" + std::to_string(i)] = "x";
    std::string menu_env = root + "/menu-env";
    Outcome r;
    {
        CallersVariables set(callers);
        r = run({.env = {{"MENU_ENVIRONMENT", menu_env}}});
    }

    for (const std::string &entry : environment_in(menu_env)) {
        auto found = callers.find(entry.substr(0, entry.find('=')));
        EXPECT_FALSE(found != callers.end() && entry == found->first + "=" + found->second)
            << entry << ": the caller's";
    }
    EXPECT_EQ(log(), probe_log(dir + "/demo", dir));
    EXPECT_EQ(r.out, menu_report());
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

// A name with a leading slash still names a program under the current
// directory, and its log lies beside that program, not at the absolute path.
TEST_F(Launcher, LogsBesideTheProgramForANameWithALeadingSlash)
{
    write_conf("/opt/demo");
    install_probe("opt/demo");
    Outcome r = run();

    std::string program = dir + "//opt/demo";
    EXPECT_EQ(read_file(dir + "/opt/demo_launcher.log"), probe_log(program, dir));
    EXPECT_EQ(r.out, menu_report());
}

TEST_F(Launcher, TheNameSlashLogsInTheCurrentDirectory)
{
    bool root_log_before = fs::exists("/_launcher.log");
    write_conf("/");
    Outcome r = run();

    std::string program = dir + "//";
    EXPECT_EQ(read_file(dir + "/_launcher.log"), banner(program) + "FAILED !\nCould not start " +
                                                     program +
                                                     ": Permission denied (it is a directory)\n");
    EXPECT_EQ(fs::exists("/_launcher.log"), root_log_before);
    EXPECT_EQ(r.out, menu_report());
}

TEST_F(Launcher, SkipsAByteOrderMarkBeforeTheName)
{
    write_conf("\xEF\xBB\xBF"
               "demo\r\n");
    install_probe("demo");
    Outcome r = run();

    EXPECT_EQ(log(), probe_log(dir + "/demo", dir));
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
    Outcome r = run({.env = {{"PROBE_MARK", mark}}, .stray_child = true});

    EXPECT_EQ(r.out, menu_report() + "mark=present\n");
}

struct FailedStart {
    const char *what;
    void (*prepare)(const std::string &program);
    std::string reason;
    bool refused_late = false; // by the system only once the file has been looked into
    // The reason when the launcher is an ARM program, where its machine makes it differ.
    const char *arm_launcher_reason = nullptr;
    // The binfmt_misc entry that would have an emulator run the file instead.
    const char *emulator = nullptr;
    bool unprivileged = false;   // a case only for a user other than root
    size_t directory_length = 0; // of the directory the launcher starts in; 0: the usual one
    // Run by root as its real user and this one as its effective user, who owns
    // the program; 0: as the tests run.
    uid_t effective_user = 0;
};

void PrintTo(const FailedStart &c, std::ostream *os)
{
    *os << c.what;
}

// A copy of the probe whose PT_INTERP names `loader` instead of the system's.
void probe_with_loader(const std::string &path, const std::string &loader)
{
    std::string elf = read_file(setting("PROBE"));
    Elf64_Ehdr header;
    std::memcpy(&header, elf.data(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, elf.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_INTERP) {
            ASSERT_LT(loader.size(), segment.p_filesz);
            std::string padded = loader + std::string(segment.p_filesz - loader.size(), '\0');
            elf.replace(segment.p_offset, segment.p_filesz, padded);
        }
    }
    executable_file(path, elf);
}

// With "#!" before it and a carriage return and a newline after it, it fills
// the 256 bytes of a script's first line that the launcher reads.
const std::string longest_interpreter = "/" + std::string(251, 'w');

class FailedStarts : public Launcher, public testing::WithParamInterface<FailedStart> {};

// Whether `user`, as the effective user of a process whose real user is root,
// may execute the launcher, its runner and the menu.
std::function<bool()> effective_user_reaches_the_build(uid_t user)
{
    return [user] {
        std::istringstream runner(setting("LAUNCHER_RUNNER"));
        std::string first;
        runner >> first;
        std::vector<std::string> needed = {setting("LAUNCHER"),
                                           setting("STANDIN_MENU_DIR") + "/gp2xmenu"};
        if (!first.empty())
            needed.push_back(first);
        if (setresuid(0, user, 0) != 0)
            return false;
        for (const std::string &file : needed)
            if (faccessat(AT_FDCWD, file.c_str(), X_OK, AT_EACCESS) != 0)
                return false;
        return true;
    };
}

// Whether this machine has an emulator registered to run the files that the
// binfmt_misc entry `name` matches.
bool emulates(const char *name)
{
    return read_file(std::string("/proc/sys/fs/binfmt_misc/") + name).rfind("enabled", 0) == 0;
}

TEST_P(FailedStarts, LeaveTheBannerFailedAndTheReasonInTheLogThenTheMenu)
{
    const FailedStart &c = GetParam();
    if (c.refused_late && !setting("RUNNER_DIES_ON_LATE_EXEC_FAILURE").empty())
        GTEST_SKIP() << "the runner cannot go on after such a failed start";
    if (c.emulator && emulates(c.emulator))
        GTEST_SKIP() << "this machine runs such a program through " << c.emulator;
    if (c.unprivileged && geteuid() == 0)
        GTEST_SKIP() << "root may execute it; the suite's unprivileged run covers it";
    RunOptions options;
    if (c.effective_user != 0) {
        if (geteuid() != 0)
            GTEST_SKIP() << "only root can set its real and effective users apart";
#ifdef __SANITIZE_ADDRESS__
        GTEST_SKIP() << "the sanitizers can neither read their settings nor check for leaks in a "
                        "process whose users differ";
#endif
        options.last_step = [user = c.effective_user] { return setresuid(0, user, 0) == 0; };
        if (!granted(effective_user_reaches_the_build(c.effective_user)))
            GTEST_SKIP() << "user " << c.effective_user << " cannot reach the build";
    }
    std::string where = c.directory_length == 0 ? dir : directory_of(root, c.directory_length);
    write_file(where + "/launcher.conf", "demo");
    std::string program = where + "/demo";
    c.prepare(program);
    if (c.effective_user != 0) {
        ASSERT_EQ(chown(program.c_str(), c.effective_user, c.effective_user), 0);
        // The effective user makes the log and looks the program up by its path.
        fs::permissions(where, fs::perms::all);
        fs::permissions(root, fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add);
    }
    Outcome r = run_in(where, options);

    bool arm = setting("LAUNCHER_MACHINE") == "arm" && c.arm_launcher_reason;
    EXPECT_EQ(read_file(where + "/demo_launcher.log"),
              banner(program) + "FAILED !\nCould not start " + program + ": " +
                  (arm ? c.arm_launcher_reason : c.reason) + "\n");
    EXPECT_EQ(r.out, menu_report());
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, FailedStarts,
    testing::Values(
        FailedStart{"missing", [](const std::string &) {}, "No such file or directory"},
        FailedStart{"not_executable",
                    [](const std::string &program) {
                        fs::copy_file(setting("PROBE"), program);
                        fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
                    },
                    "Permission denied (it is not marked executable)"},
        FailedStart{.what = "executable_by_others_but_not_its_owner",
                    .prepare =
                        [](const std::string &program) {
                            fs::copy_file(setting("PROBE"), program);
                            fs::permissions(program, fs::perms::owner_read |
                                                         fs::perms::others_read |
                                                         fs::perms::others_exec);
                        },
                    .reason = "Permission denied (it is not marked executable)",
                    .unprivileged = true},
        // The system checks the mode for the effective user, who here owns the
        // file, not for the real one, root, who could run it.
        FailedStart{.what = "not_executable_by_its_owner_the_effective_user",
                    .prepare =
                        [](const std::string &program) {
                            fs::copy_file(setting("PROBE"), program);
                            fs::permissions(program, fs::perms::owner_read |
                                                         fs::perms::owner_write |
                                                         fs::perms::group_all);
                        },
                    .reason = "Permission denied (it is not marked executable)",
                    .effective_user = 1000},
        FailedStart{"a_directory",
                    [](const std::string &program) { fs::create_directory(program); },
                    "Permission denied (it is a directory)"},
        FailedStart{"not_a_valid_executable",
                    [](const std::string &program) {
                        executable_file(program, "\x7f"
                                                 "ELF garbage, not a program\n");
                    },
                    "Exec format error"},
        FailedStart{"an_elf_of_another_machine",
                    [](const std::string &program) {
                        std::string elf = read_file(setting("PROBE"));
                        elf[18] = '\x34', elf[19] = '\x12'; // e_machine: none that exists
                        executable_file(program, elf);
                    },
                    "Exec format error (it is a program for another processor)", true},
        FailedStart{
            .what = "an_arm_program",
            .prepare =
                [](const std::string &program) { executable_file(program, elf::header(elf::arm)); },
            .reason = "Exec format error (it is a program for 32-bit ARM)",
            .refused_late = true,
            .arm_launcher_reason = "Exec format error",
            .emulator = "qemu-arm"},
        FailedStart{.what = "an_x86_64_program",
                    .prepare =
                        [](const std::string &program) {
                            executable_file(program, elf::header(elf::x86_64, true));
                        },
                    .reason = "Exec format error",
                    .refused_late = true,
                    .arm_launcher_reason = "Exec format error (it is a program for x86-64)"},
        FailedStart{.what = "an_aarch64_program",
                    .prepare =
                        [](const std::string &program) {
                            executable_file(program, elf::header(elf::aarch64, true));
                        },
                    .reason = "Exec format error (it is a program for AArch64)",
                    .refused_late = true,
                    .emulator = "qemu-aarch64"},
        FailedStart{"an_elf_header_cut_short",
                    [](const std::string &program) {
                        executable_file(program, elf::header(elf::aarch64, true).substr(0, 19));
                    },
                    "Exec format error"},
        FailedStart{"a_copy_cut_short_in_its_program_headers",
                    [](const std::string &program) { probe_cut_at(program, 100); },
                    "Exec format error (the file is cut short: 100 bytes; copy it again)", true},
        FailedStart{"a_copy_cut_short_in_its_elf_header",
                    [](const std::string &program) { probe_cut_at(program, 40); },
                    "Exec format error (the file is cut short: 40 bytes; copy it again)"},
        FailedStart{
            "a_script_whose_first_line_names_no_interpreter",
            [](const std::string &program) { executable_file(program, "#!\necho never\n"); },
            "Exec format error (its #! line names no interpreter)"},
        FailedStart{
            "an_elf_whose_loader_would_forge_a_line",
            [](const std::string &program) { probe_with_loader(program, "/no/ld\nFAILED !"); },
            "its loader /no/ld\\nFAILED ! is missing", true},
        FailedStart{"a_script_whose_interpreter_holds_an_escape",
                    [](const std::string &program) {
                        executable_file(program, "#!/no/\x1b[2Jsh\necho never\n");
                    },
                    "its interpreter /no/\\x1b[2Jsh is missing", true},
        FailedStart{"a_script_with_a_byte_order_mark",
                    [](const std::string &program) {
                        executable_file(program, "\xEF\xBB\xBF#!/bin/sh\necho never\n");
                    },
                    "Exec format error (the script starts with a byte-order mark; save it "
                    "without one)"},
        FailedStart{"a_text_without_a_first_line_naming_its_interpreter",
                    [](const std::string &program) { executable_file(program, "echo never\n"); },
                    "Exec format error (it has no #! line naming its interpreter)"},
        FailedStart{"an_elf_whose_loader_is_missing",
                    [](const std::string &program) {
                        probe_with_loader(program, "/nonexistent/ld-test.so.1");
                    },
                    "its loader /nonexistent/ld-test.so.1 is missing", true},
        FailedStart{"a_script_whose_interpreter_is_missing",
                    [](const std::string &program) {
                        executable_file(program, "#!/nonexistent/sh -e\necho never\n");
                    },
                    "its interpreter /nonexistent/sh is missing", true},
        FailedStart{"a_script_with_windows_line_endings",
                    [](const std::string &program) {
                        executable_file(program, "#! /bin/sh\r\necho never\r\n");
                    },
                    "its interpreter /bin/sh\\r is missing (the script has Windows line endings)",
                    true},
        // The longest line the launcher writes: a program path of 99 bytes and
        // the longest reason, for the longest interpreter a first line can hold.
        FailedStart{.what = "the_longest_reason_for_a_path_of_99_bytes",
                    .prepare =
                        [](const std::string &program) {
                            executable_file(program,
                                            "#!" + longest_interpreter + "\r\necho never\r\n");
                        },
                    .reason = "its interpreter " + longest_interpreter +
                              "\\r is missing (the script has Windows line endings)",
                    .refused_late = true,
                    .directory_length = 94}), // 94 + "/demo" = 99 bytes
    [](const auto &info) { return std::string(info.param.what); });

// Cut within the path that PT_INTERP names, the file is refused with EIO, and
// the reason says the same.
TEST_F(Launcher, SaysThatACopyCutShortInItsLoadersPathIsCutShort)
{
    if (!setting("RUNNER_DIES_ON_LATE_EXEC_FAILURE").empty())
        GTEST_SKIP() << "the runner cannot go on after such a failed start";
    write_conf("demo");
    std::string program = dir + "/demo";
    size_t size = probe_loader_offset() + 5;
    probe_cut_at(program, size);
    Outcome r = run();

    EXPECT_EQ(log(), banner(program) + "FAILED !\nCould not start " + program +
                         ": Input/output error (the file is cut short: " + std::to_string(size) +
                         " of " + std::to_string(probe_needed_size()) + " bytes; copy it again)\n");
    EXPECT_EQ(r.out, menu_report());
}

// Cut within its segments, a copy starts, and the system ends it by a signal
// where it touches what is missing (SIGSEGV on a PC, where the kernel cannot
// clear the end of its data; SIGBUS on ARM): the end line says that it is cut
// short. (A whole program ended by a signal gets no such fact: ProgramEnds.)
TEST_F(Launcher, SaysThatACopyCutShortInItsSegmentsIsCutShortWhenItEnds)
{
    write_conf("demo");
    std::string program = dir + "/demo";
    const size_t needed = probe_needed_size(), size = needed / 2;
    probe_cut_at(program, size);
    Outcome r = run();

    std::string got = log();
    std::string head = banner(program) + "Program ended by signal ";
    EXPECT_EQ(got.substr(0, head.size()), head);
    EXPECT_TRUE(std::regex_match(got.substr(std::min(head.size(), got.size())),
                                 std::regex("(11 \\(Segmentation fault\\)|7 \\(Bus error\\)); "
                                            "the file is cut short: " +
                                            std::to_string(size) + " of " + std::to_string(needed) +
                                            " bytes; copy it again\n")))
        << got;
    EXPECT_EQ(r.out, menu_report());
}

// A "#!" line that ends in a carriage return but still starts its interpreter:
// the interpreter then fails in its own words, which the log prefaces with what
// it met. Where the carriage return makes the interpreter itself missing, the
// failed start says so instead (FailedStarts), with no warning.
TEST_F(Launcher, WarnsOfAScriptWithWindowsLineEndingsThatStillStarts)
{
    const struct {
        const char *first_line, *shown;
    } cases[] = {
        {"#!/bin/sh -e\r\n", "#!/bin/sh -e\\r"},
        {"#!/usr/bin/env sh\r\n", "#!/usr/bin/env sh\\r"},
    };
    write_conf("demo");
    std::string program = dir + "/demo";
    for (const auto &c : cases) {
        executable_file(program, std::string(c.first_line) + "echo never\r\n");
        Outcome r = run();

        std::string head = banner(program) + "Warning: " + program +
                           " has Windows line endings; its first line reads \"" + c.shown + "\"\n";
        std::string got = log();
        EXPECT_EQ(got.substr(0, head.size()), head) << c.first_line;
        // Then the interpreter's own words, and its failure.
        EXPECT_TRUE(
            std::regex_search(got, std::regex("\nProgram ended with exit status [1-9][0-9]*\n$")))
            << got;
        EXPECT_EQ(got.find("never"), std::string::npos) << got;
        EXPECT_EQ(r.out, menu_report());
    }
}

// A name in launcher.conf may hold control bytes (an escape sequence, a bell),
// which would reach the log, launcher.log and a terminal raw: the program's
// path and the log's are shown as every byte from the program's file is, each
// such byte escaped, in the banner and in each of the launcher's messages. The
// program is still started by its own name.
TEST_F(Launcher, ShowsTheControlBytesOfTheNameEscaped)
{
    const std::string name = "de\x1b[2Jmo\x07", shown = "de\\x1b[2Jmo\\x07";
    const std::string program = dir + "/" + name, shown_program = dir + "/" + shown;
    auto log_of = [this](const std::string &of) {
        return read_file(dir + "/" + of + "_launcher.log");
    };

    write_conf(name + "\n");
    install_probe(name);
    Outcome r = run();
    std::string got = log_of(name);
    EXPECT_EQ(got.substr(0, got.find('\n') + 1), banner(shown_program)) << "a program that runs";
    EXPECT_NE(got.find("argv0=" + program + "\n"), std::string::npos) << got;
    EXPECT_EQ(r.out, menu_report());

    fs::remove(program);
    r = run();
    EXPECT_EQ(log_of(name), banner(shown_program) + "FAILED !\nCould not start " + shown_program +
                                ": No such file or directory\n")
        << "a missing program";

    executable_file(program, "#!/bin/sh -e\r\necho never\r\n");
    r = run();
    std::string warned = banner(shown_program) + "Warning: " + shown_program +
                         " has Windows line endings; its first line reads \"#!/bin/sh -e\\r\"\n";
    EXPECT_EQ(log_of(name).substr(0, warned.size()), warned) << "a script that warns";

    write_conf("no\x1b"
               "dir/" +
               name + "\n");
    r = run();
    std::string why = "Could not make the log no\\x1b"
                      "dir/" +
                      shown + "_launcher.log: No such file or directory\n";
    EXPECT_EQ(read_file(dir + "/launcher.log"), why) << "a log that cannot be made";
    EXPECT_EQ(r.out.substr(0, why.size()), why);

    std::string where = directory_of(root, 99 - 1 - name.size() + 1); // one byte too long
    write_file(where + "/launcher.conf", name + "\n");
    r = run_in(where, {});
    std::string too_long = where + "/" + shown;
    EXPECT_EQ(read_file(where + "/" + name + "_launcher.log"),
              "Program path is longer than 99 bytes: " + too_long +
                  " is 100 bytes; move the game "
                  "to a shorter path\nFAILED !\n")
        << "a path too long";
}

// The device menu lists the launcher by its file name, so a packager renames
// it for the game: under any name it does the same.
class LauncherUnderAnyName : public Launcher, public testing::WithParamInterface<const char *> {};

TEST_P(LauncherUnderAnyName, StartsTheNamedProgram)
{
    std::string self = install_launcher_as(GetParam());
    write_conf("demo");
    install_probe("demo");
    Outcome r = run({}, self);

    EXPECT_EQ(log(), probe_log(dir + "/demo", dir));
    EXPECT_EQ(r.out, menu_report());
    EXPECT_EQ(r.status, 0);
}

// A launcher.conf naming the launcher would start launchers without end.
TEST_P(LauncherUnderAnyName, NeverStartsItself)
{
    std::string self = install_launcher_as(GetParam());
    write_conf(GetParam());
    // Should it start itself, it would do so until no process can be made.
    Outcome r = run({.process_limit = 16}, self);

    EXPECT_EQ(log(GetParam()), banner(self) + "FAILED !\nCould not start " + self +
                                   ": it is this launcher itself\n");
    EXPECT_EQ(r.out, menu_report());
    EXPECT_EQ(r.status, 0);
}

// A card's FAT holds no links: a launcher.conf naming another copy of the
// launcher (the zip's launcher.gpe beside a renamed mygame.gpe) names a file of
// its own, with the launcher's bytes. It is the launcher all the same.
TEST_F(Launcher, NeverStartsACopyOfItself)
{
    std::string self = install_launcher_as("mygame.gpe");
    std::string copy = install_launcher_as("launcher.gpe");
    write_conf("launcher.gpe\n");
    Outcome r = run({.process_limit = 16}, self);

    EXPECT_EQ(log("launcher.gpe"), banner(copy) + "FAILED !\nCould not start " + copy +
                                       ": it is this launcher itself\n");
    EXPECT_EQ(r.out, menu_report()) << "the menu, exactly once";
    EXPECT_EQ(r.status, 0);
}

// Why no launcher that its user may only execute, not read, can be run here;
// empty where one can.
std::string why_no_launcher_only_executed()
{
    if (geteuid() == 0)
        return "root reads any file; the suite's unprivileged run covers it";
    if (!setting("LAUNCHER_RUNNER").empty())
        return "the runner must read the launcher's file to run it";
    return "";
}

// Leaves the file at `path` to be executed by all, and read by none.
void only_executable(const std::string &path)
{
    fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
}

// A script of exactly `size` bytes that says "same size".
void script_of_size(const std::string &path, size_t size)
{
    std::string script = "#!/bin/sh\necho same size\n#";
    ASSERT_GT(size, script.size() + 1);
    executable_file(path, script + std::string(size - script.size() - 1, 'x') + "\n");
}

// A file of the launcher's very size whose bytes are not the launcher's is
// another program, and starts.
TEST_F(Launcher, StartsAProgramOfItsOwnSizeWithOtherBytes)
{
    std::string self = install_launcher_as("mygame.gpe");
    script_of_size(dir + "/demo", fs::file_size(self));
    write_conf("demo\n");
    Outcome r = run({}, self);

    EXPECT_EQ(log(), banner(dir + "/demo") + "same size\n" + exit_status_0);
    EXPECT_EQ(r.out, menu_report());
}

// So too where the launcher cannot read its own file, which its user may only
// execute: then only that file itself is the launcher, not any file of its size.
TEST_F(Launcher, StartsAProgramOfItsOwnSizeWhereItsUserMayOnlyExecuteIt)
{
    if (std::string why = why_no_launcher_only_executed(); !why.empty())
        GTEST_SKIP() << why;
    std::string self = install_launcher_as("mygame.gpe");
    script_of_size(dir + "/demo", fs::file_size(self));
    only_executable(self);
    write_conf("demo\n");
    Outcome r = run({}, self);

    EXPECT_EQ(log(), banner(dir + "/demo") + "same size\n" + exit_status_0);
    EXPECT_EQ(r.out, menu_report());
}

// A copy is the launcher's bytes, all of them: a file of its size that begins
// as the launcher does and differs anywhere after is another program, which
// the system is asked to start. Each such file here is not marked executable,
// so that the system refuses it in its own words rather than start a launcher
// inside the launcher; a whole copy so marked is still the launcher.
TEST_F(Launcher, TakesForACopyOfItselfOnlyAFileOfAllItsBytes)
{
    std::string self = install_launcher_as("mygame.gpe");
    std::string own = read_file(self);
    ASSERT_GT(own.size(), 1024u);
    const struct {
        const char *what;
        std::optional<size_t> differs_at; // the byte changed, if any
        std::string reason;
    } cases[] = {
        {"its first byte", 0, "Permission denied (it is not marked executable)"},
        {"the last byte of its first 512", 511, "Permission denied (it is not marked executable)"},
        {"the byte after its first 512", 512, "Permission denied (it is not marked executable)"},
        {"its last byte", own.size() - 1, "Permission denied (it is not marked executable)"},
        {"none", std::nullopt, "it is this launcher itself"},
    };
    std::string copy = dir + "/other.gpe";
    write_conf("other.gpe\n");
    for (const auto &c : cases) {
        std::string bytes = own;
        if (c.differs_at)
            bytes[*c.differs_at] = static_cast<char>(bytes[*c.differs_at] ^ 0x55);
        fs::remove(copy);
        write_file(copy, bytes);
        fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write);
        // Should it start a launcher, that would do so until no process can be made.
        Outcome r = run({.process_limit = 16}, self);

        EXPECT_EQ(log("other.gpe"),
                  banner(copy) + "FAILED !\nCould not start " + copy + ": " + c.reason + "\n")
            << "differing at " << c.what;
        EXPECT_EQ(r.out, menu_report()) << "differing at " << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Names, LauncherUnderAnyName, testing::Values("launcher.gpe", "mygame.gpe"),
                         [](const auto &info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// A copy its user may run but not read: /proc/self/exe cannot be opened there,
// so the launcher looks it up, and still knows its own file.
TEST_F(Launcher, NeverStartsACopyOfItselfThatItsUserMayRunButNotRead)
{
    if (std::string why = why_no_launcher_only_executed(); !why.empty())
        GTEST_SKIP() << why;
    std::string self = install_launcher_as("launcher.gpe");
    only_executable(self);
    write_conf("launcher.gpe");
    // Should it start itself, it would do so until no process can be made.
    Outcome r = run({.process_limit = 16}, self);

    EXPECT_EQ(log("launcher.gpe"), banner(self) + "FAILED !\nCould not start " + self +
                                       ": it is this launcher itself\n");
    EXPECT_EQ(r.out, menu_report());
    EXPECT_EQ(r.status, 0);
}

// The entries of the launcher's environment that the program gets too, in their order.
std::vector<std::string> kept_entries(std::vector<std::string> received)
{
    std::erase_if(received, is_library_path);
    return received;
}

// The program's environment table, as the README gives its size: the entries
// the launcher keeps, then the program's library path and the closing null.
// An environment that does not fit fails the start and is never cut short.
// Most runs' environments fit a smaller table of 64 entries, and a larger one
// takes the whole table: both sides of that edge start the program too.
TEST_F(Launcher, GivesTheProgramTheLargestEnvironmentThatFitsAndRefusesMore)
{
    const size_t table_entries = 1024, most_kept = table_entries - 2;
    write_conf("demo");
    install_probe("demo");
    std::string program_env = root + "/program-env", menu_env = root + "/menu-env";
    RunOptions options{.env = {{"PROBE_ENVIRONMENT", program_env}, {"MENU_ENVIRONMENT", menu_env}}};
    // A runner may add or drop entries of its own: the menu, which gets the
    // launcher's environment as it came, tells how many the launcher keeps.
    run(options);
    const size_t kept_already = kept_entries(environment_in(menu_env)).size();
    ASSERT_LT(kept_already, 1000u);

    const size_t small_table_entries = 64;
    const struct {
        const char *what;
        size_t kept;
        bool starts;
    } cases[] = {
        {"the largest that fits the small table", small_table_entries - 2, true},
        {"one entry more than the small table holds", small_table_entries - 1, true},
        {"about a thousand entries", 1000, true},
        {"the largest that fits", most_kept, true},
        {"one entry more", most_kept + 1, false},
        {"far too many", kept_already + 1100, false},
    };
    for (const auto &c : cases) {
        if (c.kept < kept_already) {
            ADD_FAILURE() << c.what << ": the runner's environment has " << kept_already
                          << " entries already";
            continue;
        }
        options.raw_env.clear();
        for (size_t i = kept_already; i < c.kept; ++i)
            options.raw_env.push_back("MANY_" + std::to_string(i) + "=x");
        fs::remove(program_env);
        fs::remove(menu_env);
        Outcome r = run(options);

        std::vector<std::string> kept = kept_entries(environment_in(menu_env));
        ASSERT_EQ(kept.size(), c.kept) << c.what << ": the entries the launcher received";
        EXPECT_EQ(r.out, menu_report()) << c.what;
        if (c.starts) {
            EXPECT_EQ(log(), probe_log(dir + "/demo", dir)) << c.what;
            kept.emplace_back("LD_LIBRARY_PATH=./Corvelane");
            EXPECT_TRUE(environment_in(program_env) == kept)
                << c.what << ": the program's environment differs from the launcher's";
        } else {
            EXPECT_EQ(log(), banner(dir + "/demo") + "FAILED !\nCould not start " + dir +
                                 "/demo: Argument list too long\n")
                << c.what;
            EXPECT_FALSE(fs::exists(program_env)) << c.what;
        }
    }
}

struct ProgramEnd {
    const char *what;
    const char *variable;
    const char *value;
    const char *end_line;
};

void PrintTo(const ProgramEnd &c, std::ostream *os)
{
    *os << c.what;
}

class ProgramEnds : public Launcher, public testing::WithParamInterface<ProgramEnd> {};

TEST_P(ProgramEnds, EndTheLogWithHowAndTheMenuFollows)
{
    write_conf("demo");
    install_probe("demo");
    std::string mark = root + "/program-finished";
    Outcome r = run({{{GetParam().variable, GetParam().value}, {"PROBE_MARK", mark}}});

    std::string program = dir + "/demo";
    EXPECT_EQ(log(), banner(program) + probe_report(program, dir) + "probe stderr\n" +
                         GetParam().end_line + "\n");
    EXPECT_EQ(r.out, menu_report() + "mark=present\n");
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ProgramEnds,
    testing::Values(ProgramEnd{"exit_0", "PROBE_EXIT", "0", "Program ended with exit status 0"},
                    ProgramEnd{"exit_3", "PROBE_EXIT", "3", "Program ended with exit status 3"},
                    ProgramEnd{"exit_255", "PROBE_EXIT", "255",
                               "Program ended with exit status 255"},
                    ProgramEnd{"segfault", "PROBE_SIGNAL", "11",
                               "Program ended by signal 11 (Segmentation fault)"},
                    ProgramEnd{"abort", "PROBE_SIGNAL", "6", "Program ended by signal 6 (Aborted)"},
                    ProgramEnd{"killed", "PROBE_SIGNAL", "9", "Program ended by signal 9 (Killed)"},
                    // The probe is not an ARM program, so nothing tells what it is built for.
                    ProgramEnd{"illegal_instruction", "PROBE_SIGNAL", "4",
                               "Program ended by signal 4 (Illegal instruction)"}),
    [](const auto &info) { return std::string(info.param.what); });

// Only an illegal instruction may owe itself to what a program is built for,
// and only then does the end line say it: a game built for a newer processor
// that ends otherwise gets the plain end line. The launcher reads the
// program's file for it after the end, so the probe, which is no ARM program,
// leaves an ARM program built for ARMv9-A, newer than any 32-bit ARM processor,
// in its place as it ends. The fact is said where the launcher runs on an ARM
// processor, which it reads from the kernel's machine name.
TEST_F(Launcher, SaysWhatTheProgramIsBuiltForOnlyWhereAnIllegalInstructionEndedIt)
{
    const std::string armv9 = elf::arm_program(
        {.sections = {{elf::arm_attributes_type, elf::attributes("\x06\x16")}}}); // Tag_CPU_arch
    const bool on_arm = setting("LAUNCHER_MACHINE") == "arm";
    const struct {
        const char *described;
        int signal;
        bool told; // where the launcher runs on ARM
    } cases[] = {
        {"Illegal instruction", SIGILL, true},
        {"Segmentation fault", SIGSEGV, false},
        {"Aborted", SIGABRT, false},
        {"Bus error", SIGBUS, false},
    };
    write_conf("demo");
    std::string program = dir + "/demo", newer = root + "/newer";
    for (const auto &c : cases) {
        install_probe("demo");
        write_file(newer, armv9);
        run({.env = {{"PROBE_BECOME", newer}, {"PROBE_SIGNAL", std::to_string(c.signal)}}});

        std::string head = banner(program) + probe_report(program, dir) + "probe stderr\n";
        std::string end = signal_line(c.signal, c.described);
        std::string got = log();
        ASSERT_EQ(read_file(program), armv9) << c.described << ": the program's file at its end";
        ASSERT_EQ(got.substr(0, head.size()), head) << c.described;
        std::string end_line = got.substr(head.size());
        // The processor's name is the emulator's or the kernel's to give.
        std::string told =
            end.substr(0, end.size() - 1) + "; it is built for ARMv9-A, and this processor is ARM";
        if (c.told && on_arm)
            EXPECT_TRUE(end_line.rfind(told, 0) == 0 && end_line.find('\n') == end_line.size() - 1)
                << end_line;
        else
            EXPECT_EQ(end_line, end) << c.described;
    }
}

TEST_F(Launcher, KeepsEveryLineOfBothStreamsInOrder)
{
    write_conf("demo");
    install_probe("demo");
    const long lines = 50000;
    run({{{"PROBE_LINES", std::to_string(lines)}}});

    std::string expected =
        banner(dir + "/demo") + probe_report(dir + "/demo", dir) + "probe stderr\n";
    for (long i = 1; i <= lines; ++i)
        expected += numbered_line(i % 2 ? "o" : "e", i);
    expected += exit_status_0;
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

// Nobody sees the launcher's output on the device: what it says there, it
// also leaves in launcher.log, the one file it makes.
TEST_P(BadSettingsRuns, StartNothingTouchNoProgramLogAndReturnToTheMenu)
{
    if (std::string(GetParam().what) == "unreadable" && geteuid() == 0)
        GTEST_SKIP() << "root reads an unreadable file; the suite's unprivileged run covers it";
    install_probe("demo");
    write_file(dir + "/demo_launcher.log", "an earlier run\n");
    write_file(dir + "/launcher.log", std::string(5000, 'x') + "\nan earlier run\n");
    GetParam().prepare(dir);
    std::string mark = root + "/program-finished";
    auto before = listing(dir);
    Outcome r = run({{{"PROBE_MARK", mark}}});

    std::string line = std::string(GetParam().line) + "\n";
    EXPECT_EQ(r.out, line + menu_report() + "mark=absent\n");
    EXPECT_EQ(read_file(dir + "/launcher.log"), line);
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
                    "Program name in launcher.conf holds a zero byte"},
        BadSettings{"a_zero_byte_then_demo",
                    [](const std::string &dir) {
                        write_file(dir + "/launcher.conf", std::string("\0demo\n", 6));
                    },
                    "Program name in launcher.conf holds a zero byte"},
        BadSettings{"a_fifo_nobody_writes",
                    [](const std::string &dir) {
                        ASSERT_EQ(mkfifo((dir + "/launcher.conf").c_str(), 0644), 0);
                    },
                    "Could not read launcher.conf"}),
    [](const auto &info) { return std::string(info.param.what); });

// A name whose directory does not exist (an absolute one is such a name: its
// program path lies under the current directory) leaves no program log: the
// reason is in launcher.log, and the start goes on, to fail in its own words.
TEST_F(Launcher, SaysInLauncherLogWhyTheProgramLogCouldNotBeMade)
{
    const struct {
        const char *name, *log_path;
    } cases[] = {
        {"nodir/demo", "nodir/demo_launcher.log"},
        {"/mnt/sd/game/game", ".//mnt/sd/game/game_launcher.log"},
    };
    const char *absolute = " (the name in launcher.conf is a file of this directory, not a path)";
    for (const auto &c : cases) {
        write_conf(c.name);
        Outcome r = run();

        const char *hint = c.name[0] == '/' ? absolute : "";
        std::string why = std::string("Could not make the log ") + c.log_path +
                          ": No such file or directory" + hint + "\n";
        std::string program = dir + "/" + c.name;
        EXPECT_EQ(read_file(dir + "/launcher.log"), why) << c.name;
        std::string failed = banner(program) + "FAILED !\nCould not start " + program +
                             ": No such file or directory" + hint + "\n";
        EXPECT_EQ(r.out, why + failed + menu_report()) << c.name;
    }
}

// A name written with a blank in it, as a packager may: only its first word is
// the name, and when no such file exists, the log quotes the next word.
TEST_F(Launcher, QuotesTheWordAfterTheNameOfAMissingProgram)
{
    const struct {
        std::string conf, hint;
    } cases[] = {
        {"demo game\n",
         " (launcher.conf's first word is the name; the next, \"game\", is not read)"},
        {"\xEF\xBB\xBF demo\tbig game\r\n",
         " (launcher.conf's first word is the name; the next, \"big\", is not read)"},
        {"demo " + std::string(40, 'x'), " (launcher.conf's first word is the name; the next, \"" +
                                             std::string(32, 'x') + "\", is not read)"},
        {"demo \x1b[2J",
         " (launcher.conf's first word is the name; the next, \"\\x1b[2J\", is not read)"},
        {"demo\n", ""},
        {"demo   \n\n", ""},
    };
    std::string program = dir + "/demo";
    for (const auto &c : cases) {
        write_conf(c.conf);
        Outcome r = run();

        EXPECT_EQ(log(), banner(program) + "FAILED !\nCould not start " + program +
                             ": No such file or directory" + c.hint + "\n")
            << c.conf;
        EXPECT_EQ(r.out, menu_report());
    }
    // Where the name is a program, the words after it change nothing.
    install_probe("demo");
    write_conf("demo game\n");
    Outcome r = run();
    EXPECT_EQ(log(), probe_log(program, dir));
    EXPECT_EQ(r.out, menu_report());
}

// Through a link in its place, launcher.log would replace whatever file the
// link names: the message goes to the launcher's output alone, and the link
// and what it names are left as they were.
TEST_F(Launcher, WritesNoMessageThroughALinkInPlaceOfLauncherLog)
{
    std::string link = dir + "/launcher.log";
    write_file(root + "/elsewhere.txt", "someone else's\n");
    for (const std::string target : {"../elsewhere.txt", "missing.txt"}) {
        fs::remove(link);
        fs::create_symlink(target, link);
        Outcome r = run();

        EXPECT_EQ(r.out, "Could not read launcher.conf\n" + menu_report()) << target;
        EXPECT_EQ(fs::read_symlink(link), target);
        EXPECT_EQ(read_file(root + "/elsewhere.txt"), "someone else's\n") << target;
        EXPECT_FALSE(fs::exists(dir + "/missing.txt")) << target;
    }
}

// Nor through another name of a file (a hard link, on a PC's file system),
// which is that file itself: it is left as it was.
TEST_F(Launcher, WritesNoMessageIntoALauncherLogWithOtherNames)
{
    write_file(root + "/elsewhere.txt", "someone else's\n");
    ASSERT_EQ(link((root + "/elsewhere.txt").c_str(), (dir + "/launcher.log").c_str()), 0);
    Outcome r = run();

    EXPECT_EQ(r.out, "Could not read launcher.conf\n" + menu_report());
    EXPECT_EQ(read_file(root + "/elsewhere.txt"), "someone else's\n");
}

// launcher.log tells only of a run that left no program log: the newest log tells.
TEST_F(Launcher, LeavesAnEarlierLauncherLogAloneWhenTheProgramLogIsMade)
{
    write_file(dir + "/launcher.log", "Could not read launcher.conf\n");
    write_conf("demo");
    install_probe("demo");
    Outcome r = run();

    EXPECT_EQ(read_file(dir + "/launcher.log"), "Could not read launcher.conf\n");
    EXPECT_EQ(log(), probe_log(dir + "/demo", dir));
    EXPECT_EQ(r.out, menu_report());
}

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

// The message names the path that would be, however long its directory.
TEST_F(Launcher, RefusesAProgramPathOver99Bytes)
{
    for (size_t length : {95, 150, 400, 4000}) { // 95 + "/demo" = 100 bytes
        std::string where = directory_of(root + "/" + std::to_string(length), length);
        write_file(where + "/launcher.conf", "demo");
        fs::copy_file(setting("PROBE"), where + "/demo");
        Outcome r = run_in(where, {});

        std::string program = where + "/demo";
        EXPECT_EQ(read_file(where + "/demo_launcher.log"),
                  "Program path is longer than 99 bytes: " + program + " is " +
                      std::to_string(program.size()) +
                      " bytes; move the game to a shorter path\nFAILED !\n")
            << length;
        EXPECT_EQ(r.out, menu_report());
    }
}

// The launcher reads its directory anew for the message, into a buffer of the
// longest path a call takes: past it the message names no path, and still
// says what to do.
TEST_F(Launcher, RefusesAProgramPathInADirectoryOfAPathPastTheLongestACallTakes)
{
    const std::string advice = "; move the game to a shorter path\nFAILED !\n";
    for (size_t length : {4095, 4096, 6000}) { // 4095 and its zero: the longest a call takes
        DeepDirectory where(root, length);
        write_file(where.reachable() + "/launcher.conf", "demo");
        fs::copy_file(setting("PROBE"), where.reachable() + "/demo");
        Outcome r = run_in(where.reachable(), {});

        std::string program = where.path() + "/demo";
        std::string line = "Program path is longer than 99 bytes";
        if (length < 4096)
            line += ": " + program + " is " + std::to_string(program.size()) + " bytes";
        EXPECT_EQ(read_file(where.reachable() + "/demo_launcher.log"), line + advice) << length;
        EXPECT_EQ(r.out, menu_report()) << length;
    }
}

// The longest path message, over 4 kB: a name of 255 bytes in a directory of
// 4000. Its log's name is too long to be made, so the message goes to the
// launcher's own output, whole.
TEST_F(Launcher, SaysAPathMessageOfMoreThan4KBWhole)
{
    std::string where = directory_of(root + "/long", 4000), name(255, 'n');
    write_file(where + "/launcher.conf", name);
    Outcome r = run_in(where, {});

    std::string path = where + "/" + name;
    std::string message = "Program path is longer than 99 bytes: " + path + " is " +
                          std::to_string(path.size()) + " bytes; move the game to a shorter path\n";
    ASSERT_GT(message.size(), 4096u);
    std::string why = "Could not make the log " + name + "_launcher.log: File name too long\n";
    EXPECT_EQ(r.out, why + message + "FAILED !\n" + menu_report());
    EXPECT_EQ(read_file(where + "/launcher.log"), why);
}

TEST_F(Launcher, TheDemoFindsItsLibraryOnlyThroughCorvelane)
{
    fs::copy(setting("DEMO_DIR"), dir, fs::copy_options::recursive);
    fs::remove(dir + "/demo_launcher.log");
    Outcome r = run();

    std::string program = dir + "/demo";
    EXPECT_EQ(log(), banner(program) + "demo started as " + program +
                         "\ndemo: this line went to standard error\n"
                         "demo: hello from libgreeting.so in ./Corvelane\n" +
                         exit_status_0);
    EXPECT_EQ(r.out, menu_report());
}

} // namespace
