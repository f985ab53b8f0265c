// The ARMv4T system test: makes an SD card from the card zip's contents with a
// directory for each case of init's table, boots the emulated handheld (qemu's
// sx1, an ARMv4T core) on one of the three kernels, lets init run the cases,
// and reads every case's files back from the card, each compared byte for byte
// with what this driver expects. A last boot cuts the power at the menu.
//
// From the file that ARMV4T_SETTINGS names (written by CMake), NAME=VALUE lines:
//   QEMU, KERNELS, INITRAMFS       the emulator, the kernels' build tree, the initramfs
//   STAGE, GAMES, LAUNCHERS        the card zip's contents, the games, the other launchers
//   MKFS, FSCK, MTYPE, MDIR, MCOPY, MMD, CARD_KB   the FAT tools and the card's size
//   MENU_DIR, MENU_MARKER          the device menu's directory, the line it prints last
//   SAVE_NAME, SAVE_BYTES          the save file the saving game writes
#include "armv4t/cases.h"
#include "bench_boot.h"
#include "emulated_handheld.h"
#include "test_directories.h"
#include "test_settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern const char settings_variable[] = "ARMV4T_SETTINGS";

namespace {

namespace fs = std::filesystem;

// A boot through every case takes about 5 s on an idle machine; CI's is shared.
constexpr std::chrono::seconds boot_limit(120);
const std::string kernel_command_line = "console=ttyS0,115200 rdinit=/init panic=-1 quiet";
const std::string card_unmounted = "init: the card is unmounted";
// The bench boot's rounds take longer than every case together.
constexpr std::chrono::minutes bench_limit(30);
// The card binary's budget while it waits beside the game: Pss the four pages
// of code and constants that a usual run touches, and a page each of its data
// and its stack.
constexpr long anonymous_budget_kb = 12;
constexpr long pss_budget_kb = 24;
const std::string library_setting = "LD_LIBRARY_PATH=./Corvelane";

std::vector<std::string> entries_of(const char *const *environment)
{
    std::vector<std::string> entries;
    for (const char *const *entry = environment; *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

// A case's directory on the card after a boot, and what the expectations read.
struct OnCard {
    const test_case &row;
    std::string kernel;
    fs::path card;
    std::string console;

    std::string directory() const { return std::string(CARD_MOUNT) + "/" + row.directory; }
    std::string path_of(const std::string &name) const { return directory() + "/" + name; }
    std::string place(const std::string &name) const
    {
        return "::/" + std::string(row.directory) + "/" + name;
    }

    // A file of the case's directory as it is on the card; nothing when it is not there.
    std::optional<std::string> file(const std::string &name) const
    {
        Ran read = run({setting("MTYPE"), "-i", card, place(name)}, tool_limit);
        if (read.status != 0)
            return std::nullopt;
        return read.out;
    }

    std::vector<std::string> listing() const
    {
        return card_directory(setting("MDIR"), card, row.directory);
    }
};

// The files a case must leave, each byte for byte; nothing: it must not be there.
using Files = std::vector<std::pair<std::string, std::optional<std::string>>>;

void expect_files(const OnCard &on, const Files &files)
{
    for (const auto &[name, expected] : files) {
        std::optional<std::string> found = on.file(name);
        if (!expected)
            EXPECT_FALSE(found) << name << " should not be on the card";
        else if (!found)
            ADD_FAILURE() << name << " is not on the card";
        else if (expected->size() > 4096)
            EXPECT_TRUE(*found == *expected) << name << " is not whole";
        else
            EXPECT_EQ(*found, *expected) << "in " << name;
    }
}

// What the stand-in menu reports: started from its own directory by its path,
// with the launcher's environment as the launcher received it, and with no
// descriptor but the three streams.
std::string menu_report(const char *const *environment)
{
    std::string menu_dir = setting("MENU_DIR");
    std::string report =
        "gp2xmenu: cwd=" + menu_dir + "\ngp2xmenu: argv=" + menu_dir + "/gp2xmenu\n";
    for (const auto &entry : entries_of(environment))
        report += "gp2xmenu: env=" + entry + "\n";
    return report + "gp2xmenu: fds=0 1 2\n" + setting("MENU_MARKER") + "\n";
}

std::string init_saw_exit(int status)
{
    return "init: the launcher ended with exit status " + std::to_string(status) + "\n";
}

// The launcher's standard output as init keeps it: what the launcher said
// itself, the menu's report, and how the menu ended.
std::string case_output(const OnCard &on, const std::string &launcher_said = "")
{
    return launcher_said + menu_report(on.row.environment) + init_saw_exit(0);
}

std::string failed_start(const std::string &path, const std::string &reason)
{
    return banner(path) + "FAILED !\nCould not start " + path + ": " + reason + "\n";
}

std::string save_bytes()
{
    std::string bytes(std::stoul(setting("SAVE_BYTES")), '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

std::string saver_log(const OnCard &on)
{
    std::string log = banner(on.path_of("saver"));
    for (int line = 1; line <= 20; ++line)
        log += "saver: line " + std::to_string(line) + " to " + (line % 2 ? "stdout" : "stderr") +
               "\n";
    return log + exit_line(3);
}

// The program's environment: the launcher's, in order, without any library
// path, then the card's own.
std::vector<std::string> program_environment(const char *const *environment)
{
    std::vector<std::string> entries;
    for (const auto &entry : entries_of(environment))
        if (!entry.starts_with("LD_LIBRARY_PATH="))
            entries.push_back(entry);
    entries.push_back(library_setting);
    return entries;
}

// The reporter's log: started by its full path from its own directory, with no
// argument, the program's environment and the three streams only.
std::string reporter_log(const OnCard &on, const std::string &name)
{
    std::string log = banner(on.path_of(name)) + "reporter: cwd=" + on.directory() +
                      "\nreporter: argv=" + on.path_of(name) + "\n";
    for (const auto &entry : program_environment(on.row.environment))
        log += "reporter: env=" + entry + "\n";
    return log + "reporter: fds=0 1 2\n" + exit_line(0);
}

void expect_saved_game(const OnCard &on)
{
    expect_files(on, {{"saver_launcher.log", saver_log(on)},
                      {setting("SAVE_NAME"), save_bytes()},
                      {CASE_OUTPUT, case_output(on)}});
}

void expect_program_log(const OnCard &on, const std::string &name, const std::string &log)
{
    expect_files(on, {{name + "_launcher.log", log}, {CASE_OUTPUT, case_output(on)}});
}

void expect_reporter_at(const OnCard &on, size_t path_length)
{
    ASSERT_EQ(on.path_of(LONG_NAME).size(), path_length) << "the fixture's path is off";
    expect_program_log(on, LONG_NAME, reporter_log(on, LONG_NAME));
}

// The waiting launcher's memory on this kernel, against its budgets, counted
// as the device's kernels map pages: init turns fault-around off.
void expect_memory_within_budget(const OnCard &on)
{
    EXPECT_EQ(on.console.find("init: could not"), std::string::npos) << on.console;
    ASSERT_NO_FATAL_FAILURE(expect_waiting_memory_within(on.file("meter_launcher.log").value_or(""),
                                                         on.kernel, on.kernel + "_",
                                                         anonymous_budget_kb, pss_budget_kb));
    EXPECT_EQ(on.file(CASE_OUTPUT), case_output(on));
}

// The old ABI takes the swi's immediate, 0 here: the launcher's first call is
// no call, and the kernel ends it with SIGILL before it writes anything. The
// other two take r7, and the launcher runs as it should.
void expect_old_abi_refuses_r7_alone(const OnCard &on)
{
    if (on.kernel != "oabi") {
        expect_saved_game(on);
        return;
    }
    expect_files(on, {{CASE_OUTPUT, "init: the launcher ended by signal 4\n"},
                      {"saver_launcher.log", std::nullopt},
                      {setting("SAVE_NAME"), std::nullopt}});
}

// An EABI program whose code is ARMv4T: the old-ABI kernel takes its first
// swi's immediate, 0, as no call and ends it with SIGILL before it writes; the
// other two take r7 and run it. The oabi kernel's release (6.1) tells nothing
// of its ABI, and the program names no newer architecture, so the end line
// holds no fact.
void expect_old_abi_refuses_eabi(const OnCard &on)
{
    std::string log = banner(on.path_of("eabi-v4t"));
    if (on.kernel == "oabi")
        log += signal_line(4, "Illegal instruction");
    else
        log += "eabi: running\n" + exit_line(0);
    expect_program_log(on, "eabi-v4t", log);
}

// What the stand-in menu reported on the console, its prefix kept.
std::string console_menu_report(const std::string &console)
{
    std::string report;
    for (const auto &line : console_lines(console))
        if (line.starts_with("gp2xmenu: "))
            report += line + "\n";
    return report;
}

// After the cut: the log and the save file whole, nothing else new in the
// directory, and the menu started as it should be.
void expect_saved_before_the_cut(const OnCard &on)
{
    expect_files(on, {{"saver_launcher.log", saver_log(on)}, {setting("SAVE_NAME"), save_bytes()}});
    std::vector<std::string> names = {"launcher.conf", "saver", "saver_launcher.log",
                                      setting("SAVE_NAME")};
    for (const auto &entry : fs::directory_iterator(setting("STAGE")))
        names.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    EXPECT_EQ(on.listing(), names);
    EXPECT_EQ(console_menu_report(on.console), menu_report(on.row.environment));
}

// A game that signalled its group or the launcher: the log ends with the
// game's own end, and the menu came back once.
void expect_signalled(const OnCard &on, const std::string &end_line)
{
    std::string name = on.row.game_name;
    expect_program_log(on, name, banner(on.path_of(name)) + "signaller: sending\n" + end_line);
}

// A wrapper that started the launcher again: the inner one started nothing and
// said so in the outer one's log, and the menu came back once.
void expect_not_nested(const OnCard &on)
{
    std::string name = on.row.game_name;
    expect_program_log(on, name,
                       banner(on.path_of(name)) +
                           "Launcher started under itself: nothing is started\n" + exit_line(1));
}

// What each case of init's table must leave on the card, by its directory.
const std::map<std::string, std::function<void(const OnCard &)>> expectations = {
    {"saver", expect_saved_game},
    {"bom-crlf", expect_saved_game},
    {"missing",
     [](const OnCard &on) {
         expect_program_log(on, "absent",
                            failed_start(on.path_of("absent"), "No such file or directory"));
     }},
    {"crasher",
     [](const OnCard &on) {
         expect_program_log(on, "crasher",
                            banner(on.path_of("crasher")) +
                                "crasher: about to crash\ncrasher: on stderr\n" +
                                signal_line(11, "Segmentation fault"));
     }},
    {"aborter",
     [](const OnCard &on) {
         expect_program_log(on, "aborter",
                            banner(on.path_of("aborter")) + "aborter: giving up\n" +
                                signal_line(6, "Aborted"));
     }},
    {"script",
     [](const OnCard &on) {
         expect_program_log(
             on, "script.sh",
             failed_start(on.path_of("script.sh"), "its interpreter /bin/sh is missing"));
     }},
    {"script-crlf",
     [](const OnCard &on) {
         expect_program_log(on, "script-crlf.sh",
                            failed_start(on.path_of("script-crlf.sh"),
                                         "its interpreter /bin/sh\\r is missing (the script has "
                                         "Windows line endings)"));
     }},
    {"linked",
     [](const OnCard &on) {
         expect_program_log(
             on, "armel-linked",
             failed_start(on.path_of("armel-linked"), "its loader /lib/ld-linux.so.3 is missing"));
     }},
    {"static",
     [](const OnCard &on) {
         expect_program_log(on, "armel-static",
                            banner(on.path_of("armel-static")) +
                                "Program ended by signal 4 (Illegal instruction); it is built for "
                                "ARMv5TE, and this processor is ARMv4T\n");
     }},
    {"illegal",
     [](const OnCard &on) {
         expect_program_log(on, "illegal",
                            banner(on.path_of("illegal")) + "illegal: raising SIGILL\n" +
                                signal_line(4, "Illegal instruction"));
     }},
    {"path-99", [](const OnCard &on) { expect_reporter_at(on, 99); }},
    {"path-100",
     [](const OnCard &on) {
         ASSERT_EQ(on.path_of(LONG_NAME).size(), 100u) << "the fixture's path is off";
         expect_program_log(on, LONG_NAME,
                            "Program path is longer than 99 bytes: " + on.path_of(LONG_NAME) +
                                " is 100 bytes; move the game to a shorter path\nFAILED !\n");
     }},
    {"empty-conf",
     [](const OnCard &on) {
         std::string said = "No program name in launcher.conf\n";
         expect_files(on, {{CASE_OUTPUT, case_output(on, said)}, {"launcher.log", said}});
     }},
    {"no-log",
     [](const OnCard &on) {
         std::string why = "Could not make the log nodir/saver_launcher.log: No such file or "
                           "directory\n";
         expect_files(
             on, {{CASE_OUTPUT, case_output(on, why + failed_start(on.path_of("nodir/saver"),
                                                                   "No such file or directory"))},
                  {"launcher.log", why}});
     }},
    {"hangup-group", [](const OnCard &on) { expect_signalled(on, signal_line(1, "Hangup")); }},
    {"user-group",
     [](const OnCard &on) { expect_signalled(on, signal_line(10, "User defined signal 1")); }},
    {"alarm-group", [](const OnCard &on) { expect_signalled(on, signal_line(14, "Alarm clock")); }},
    {"terminate-group",
     [](const OnCard &on) { expect_signalled(on, signal_line(15, "Terminated")); }},
    {"terminate-parent", [](const OnCard &on) { expect_signalled(on, exit_line(0)); }},
    {"terminate-outside",
     [](const OnCard &on) {
         expect_program_log(on, "awaiter",
                            banner(on.path_of("awaiter")) + "awaiter: waiting\n" +
                                signal_line(15, "Terminated"));
     }},
    {"real-time-group",
     [](const OnCard &on) { expect_signalled(on, signal_line(36, "Real-time signal 2")); }},
    {"real-time-32-parent", [](const OnCard &on) { expect_signalled(on, exit_line(0)); }},
    {"leftover",
     [](const OnCard &on) {
         expect_program_log(on, "leftover",
                            banner(on.path_of("leftover")) +
                                "leftover: left a child to signal its group\n" + exit_line(0));
     }},
    {"rerun-exec", expect_not_nested},
    {"rerun-fork", expect_not_nested},
    {"rerun-copy", expect_not_nested},
    {"copy-conf",
     [](const OnCard &on) {
         expect_program_log(on, "copy.gpe",
                            failed_start(on.path_of("copy.gpe"), "it is this launcher itself"));
     }},
    {"environment",
     [](const OnCard &on) { expect_program_log(on, "reporter", reporter_log(on, "reporter")); }},
    {"odd-environment",
     [](const OnCard &on) { expect_program_log(on, "reporter", reporter_log(on, "reporter")); }},
    {"leaver",
     [](const OnCard &on) {
         expect_program_log(on, "leaver",
                            banner(on.path_of("leaver")) + "leaver: left a child running\n" +
                                exit_line(0));
     }},
    {"meter", expect_memory_within_budget},
    {"r7-only", expect_old_abi_refuses_r7_alone},
    {"eabi-v4t", expect_old_abi_refuses_eabi},
    {"power-cut", expect_saved_before_the_cut},
};

// The words, then more of them.
std::vector<std::string> joined(std::vector<std::string> words,
                                const std::vector<std::string> &more)
{
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// What a boot starts from: the bench boot has an initramfs of its own, more
// time, and qemu's options for its clock.
struct Boot {
    std::string initramfs = setting("INITRAMFS");
    Clock::duration limit = boot_limit;
    std::vector<std::string> options;
};

// The emulated handheld with a card of its own, made for one kind of boot.
class Handheld : public testing::Test {
protected:
    std::string dir = make_temporary_directory("armv4t");
    fs::path card = fs::path(dir) / "card.img";
    std::string console;

    void SetUp() override { setenv("MTOOLS_SKIP_CHECK", "1", 1); }
    void TearDown() override { fs::remove_all(dir); }

    static std::vector<const test_case *> rows_of(boot kind)
    {
        std::vector<const test_case *> rows;
        for (const auto &row : test_cases)
            if (row.boot == kind)
                rows.push_back(&row);
        return rows;
    }

    void tool(const std::vector<std::string> &command)
    {
        Ran ran = run(command, tool_limit, true);
        ASSERT_EQ(ran.status, 0) << command[0] << " failed: " << ran.out;
    }

    // One directory: the card zip's contents, then the case's own files over them.
    void lay_out(const test_case &row)
    {
        std::string here = "::/" + std::string(row.directory);
        ASSERT_NO_FATAL_FAILURE(tool({setting("MMD"), "-i", card, here}));
        std::vector<std::string> copy = {setting("MCOPY"), "-s", "-i", card};
        for (const auto &entry : fs::directory_iterator(setting("STAGE")))
            copy.push_back(entry.path());
        copy.push_back(here + "/");
        ASSERT_NO_FATAL_FAILURE(tool(copy));
        fs::path settings = fs::path(dir) / "launcher.conf";
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << row.settings;
        ASSERT_NO_FATAL_FAILURE(
            tool({setting("MCOPY"), "-o", "-i", card, settings, here + "/launcher.conf"}));
        if (row.game) {
            std::string name = row.game_name ? row.game_name : row.game;
            ASSERT_NO_FATAL_FAILURE(tool({setting("MCOPY"), "-i", card,
                                          setting("GAMES") + "/" + row.game, here + "/" + name}));
        }
        if (row.launcher)
            ASSERT_NO_FATAL_FAILURE(
                tool({setting("MCOPY"), "-o", "-i", card,
                      fs::path(setting("LAUNCHERS")) / row.launcher, here + "/launcher.gpe"}));
    }

    void make_card(boot kind)
    {
        ASSERT_NO_FATAL_FAILURE(
            tool({setting("MKFS"), "-C", "-F", "32", "-n", "CARD", card, setting("CARD_KB")}));
        for (const test_case *row : rows_of(kind))
            ASSERT_NO_FATAL_FAILURE(lay_out(*row));
    }

    static fs::path kernel_image(const std::string &kernel)
    {
        return fs::path(setting("KERNELS")) / kernel / "arch/arm/boot/zImage";
    }

    // Boots until the machine restarts itself, or until `enough` says so.
    Ran power_on(const std::string &kernel, const std::string &init_arguments,
                 const std::function<bool(const std::string &)> &enough = nullptr,
                 const Boot &boot = Boot())
    {
        std::string command_line = kernel_command_line;
        if (!init_arguments.empty())
            command_line += " -- " + init_arguments;
        Ran qemu = run(joined({setting("QEMU"), "-M", "sx1", "-nographic", "-no-reboot", "-kernel",
                               kernel_image(kernel), "-initrd", boot.initramfs, "-append",
                               command_line, "-drive", "if=sd,format=raw,file=" + card.string()},
                              boot.options),
                       boot.limit, false, enough);
        console = qemu.out;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(qemu.took).count();
        std::cout << kernel << ": the boot took " << ms << " ms\n";
        return qemu;
    }

    // Every row of the boot against its expectation, on the card as it is now.
    void expect_cases(boot kind, const std::string &kernel)
    {
        for (const test_case *row : rows_of(kind)) {
            SCOPED_TRACE(std::string("case ") + row->directory + " on " + kernel);
            auto expectation = expectations.find(row->directory);
            if (expectation == expectations.end()) {
                ADD_FAILURE() << "no expectation for the case";
                continue;
            }
            expectation->second(OnCard{*row, kernel, card, console});
        }
    }

    Ran check_card() { return run({setting("FSCK"), "-n", card}, tool_limit, true); }
};

TEST(CaseTable, EveryExpectationHasItsCase)
{
    for (const auto &expectation : expectations) {
        const std::string &directory = expectation.first;
        EXPECT_TRUE(std::any_of(std::begin(test_cases), std::end(test_cases),
                                [&](const test_case &row) { return directory == row.directory; }))
            << "no case in init's table for " << directory;
    }
}

class Cases : public Handheld, public testing::WithParamInterface<std::string> {};

TEST_P(Cases, RunFromTheCard)
{
    ASSERT_TRUE(fs::exists(kernel_image(GetParam()))) << kernel_image(GetParam());
    ASSERT_NO_FATAL_FAILURE(make_card(BOOT_CASES));
    Ran qemu = power_on(GetParam(), "");
    ASSERT_FALSE(qemu.timed_out) << "no end in time; the console:\n" << console;
    ASSERT_NE(console.find(card_unmounted), std::string::npos) << "the console:\n" << console;
    EXPECT_EQ(qemu.status, 0) << "the machine did not restart itself; the console:\n" << console;
    expect_cases(BOOT_CASES, GetParam());
    Ran checked = check_card();
    EXPECT_EQ(checked.status, 0) << checked.out;
}

INSTANTIATE_TEST_SUITE_P(Kernels, Cases, testing::Values("oabi", "compat", "eabi"),
                         [](const testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

// The user switches the handheld off at the menu: the old-ABI kernel is cut
// off the moment the menu's marker is on the console.
TEST_F(Handheld, PowerCutOnTheOldAbi)
{
    ASSERT_NO_FATAL_FAILURE(make_card(BOOT_POWER_CUT));
    const std::string marker = setting("MENU_MARKER") + "\r\n";
    Ran qemu = power_on("oabi", POWER_CUT_BOOT, [&](const std::string &out) {
        return out.find(marker) != std::string::npos;
    });
    ASSERT_TRUE(qemu.stopped) << "no menu in time; the console:\n" << console;
    expect_cases(BOOT_POWER_CUT, "oabi");
    Ran checked = check_card();
    std::vector<std::string> lines = split(checked.out, '\n');
    ASSERT_GE(lines.size(), 2u) << checked.out;
    // Between fsck's name and version and its count of files and clusters.
    EXPECT_TRUE(std::all_of(lines.begin() + 1, lines.end() - 1, is_dirty_flag_report))
        << checked.out;
    EXPECT_TRUE(checked.status == 0 || checked.status == 1) << checked.out;
}

// The bench boot: the card launcher against the minimal one on the card's
// runtime, and the other launchers of the settings beside them, each in a
// directory of its own with the do-nothing game. Whether the card launcher
// meets its goal is printed; the test fails where the boot measured nothing
// whole.
class Bench : public Handheld, public testing::WithParamInterface<std::string> {
protected:
    std::vector<BenchLauncher> launchers = bench_launchers(setting("BENCH_LAUNCHERS"));
    std::vector<std::string> directories;
    std::vector<test_case> rows; // each launcher's, its directory in `directories`

    void SetUp() override
    {
        Handheld::SetUp();
        for (size_t i = 0; i < launchers.size(); ++i)
            directories.push_back(bench_directory(i));
        for (size_t i = 0; i < launchers.size(); ++i)
            rows.push_back({directories[i].c_str(), BENCH_GAME "\n", BENCH_GAME, 0,
                            launchers[i].file.c_str(), menu_environment, START_RELATIVE,
                            BOOT_BENCH});
    }
};

TEST_P(Bench, AgainstTheMinimalLauncher)
{
    ASSERT_NO_FATAL_FAILURE(expect_builds_of_their_own(launchers));
    ASSERT_NO_FATAL_FAILURE(make_card(BOOT_BENCH));
    for (const test_case &row : rows)
        ASSERT_NO_FATAL_FAILURE(lay_out(row));
    Boot boot;
    boot.initramfs = setting("BENCH_INITRAMFS");
    boot.limit = bench_limit;
    boot.options = split(setting("BENCH_QEMU_OPTIONS"), ' ');
    Ran qemu = power_on(GetParam(), std::string(BENCH_BOOT) + " " + setting("BENCH_ROUNDS"),
                        nullptr, boot);
    ASSERT_FALSE(qemu.timed_out) << "no end in time; the console:\n" << console;
    ASSERT_NE(console.find(card_unmounted), std::string::npos) << "the console:\n" << console;
    Ran times = run({setting("MTYPE"), "-i", card, std::string("::/") + BENCH_TIMES}, tool_limit);
    ASSERT_EQ(times.status, 0) << "no " << BENCH_TIMES << "; the console:\n" << console;
    BenchTimes measured = read_bench_times(times.out, launchers);
    ASSERT_NO_FATAL_FAILURE(
        expect_every_round(measured, launchers, std::stoul(setting("BENCH_ROUNDS"))));
    // Each launcher started the game and logged its end, the minimal one too:
    // one that reached the menu without would be timed for less than the job.
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(launchers[i].name);
        OnCard on{rows[i], GetParam(), card, console};
        expect_files(on, {{std::string(BENCH_GAME) + "_launcher.log",
                           banner(on.path_of(BENCH_GAME)) + exit_line(0)}});
    }
    std::cout << bench_report(measured, launchers, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Kernels, Bench, testing::Values("oabi", "compat", "eabi"),
                         [](const testing::TestParamInfo<std::string> &info) {
                             return info.param;
                         });

} // namespace
