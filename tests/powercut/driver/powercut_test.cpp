// The power-cut test: boots the emulated handheld on a copy of a game's card,
// cuts its power the moment the device menu is back, and reads the card from
// outside. Whatever the launcher did not flush to the card by then is lost.
//
// From the file that POWERCUT_SETTINGS names (written by CMake), NAME=VALUE lines:
//   QEMU, MTYPE, MDIR, FSCK     the emulator and the FAT tools
//   PARTS, FETCH                where the kernel is unpacked, and the command that fetches it
//   INITRAMFS, CARDS            the initramfs, and the directory of the card-GAME.img images
//   CARD_MOUNT, GAME_DIR        where the card is mounted, the game's directory on it
//   MENU_DIR, MENU_MARKER       the device menu's directory, the line it prints last
//   SAVE_NAME, SAVE_BYTES       the save file the saving game writes
//   LAUNCHER_ENVIRONMENT        what the launcher is started with, as a CMake list
#include "emulated_handheld.h"
#include "test_directories.h"
#include "test_settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

extern const char settings_variable[] = "POWERCUT_SETTINGS";

namespace {

namespace fs = std::filesystem;

// A boot to the menu takes about 6 s on an idle machine; CI's is shared.
constexpr std::chrono::seconds boot_limit(120);
// The card binary's budget while it waits beside the game.
constexpr long anonymous_budget_kb = 16;
constexpr long pss_budget_kb = 40;

bool menu_is_back(const std::string &console)
{
    const std::string marker = setting("MENU_MARKER");
    return console.find(marker + "\r\n") != std::string::npos ||
           console.find(marker + "\n") != std::string::npos;
}

// What the stand-in menu reported on the console, its prefix taken off.
std::vector<std::string> menu_report(const std::string &console)
{
    const std::string prefix = "gp2xmenu: ";
    std::vector<std::string> report;
    for (const auto &line : console_lines(console))
        if (line.starts_with(prefix) && line != setting("MENU_MARKER"))
            report.push_back(line.substr(prefix.size()));
    return report;
}

// What the menu must report: started from its own directory by its path, with
// the launcher's environment as the launcher got it.
std::vector<std::string> expected_menu_report()
{
    std::string menu_dir = setting("MENU_DIR");
    std::vector<std::string> report = {"cwd=" + menu_dir, "argv=" + menu_dir + "/gp2xmenu"};
    for (const auto &variable : split(setting("LAUNCHER_ENVIRONMENT"), ';'))
        report.push_back("env=" + variable);
    return report;
}

fs::path find_kernel()
{
    std::error_code absent;
    for (const auto &entry : fs::directory_iterator(setting("PARTS") + "/kernel/boot", absent))
        if (entry.path().filename().string().starts_with("vmlinuz-"))
            return entry.path();
    return {};
}

// Boots the handheld on a fresh copy of card-GAME.img and cuts the power at the menu.
class PowerCut : public testing::Test {
protected:
    std::string dir = make_temporary_directory("powercut");
    fs::path card = fs::path(dir) / "card.img";
    fs::path kernel;
    std::string console;

    void SetUp() override
    {
        kernel = find_kernel();
        ASSERT_FALSE(kernel.empty() || !fs::exists(setting("INITRAMFS")))
            << "The emulated handheld's kernel and busybox are not fetched into "
            << setting("PARTS") << ". Fetch them (needs root and Debian's archive) with\n  "
            << setting("FETCH") << "\nthen build again.";
    }

    void TearDown() override { fs::remove_all(dir); }

    void boot(const std::string &game)
    {
        fs::copy_file(setting("CARDS") + "/card-" + game + ".img", card);
        Ran qemu = run({setting("QEMU"), "-M", "virt", "-m", "256", "-nographic", "-no-reboot",
                        "-kernel", kernel, "-initrd", setting("INITRAMFS"), "-append",
                        "console=ttyAMA0 panic=-1 quiet", "-drive",
                        "if=none,file=" + card.string() + ",format=raw,id=card", "-device",
                        "virtio-blk-device,drive=card"},
                       boot_limit, false, menu_is_back);
        console = qemu.out;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(qemu.took).count();
        std::cout << "power cut " << ms << " ms after the start\n";
        ASSERT_TRUE(qemu.stopped) << (qemu.timed_out ? "no menu in time" : "no menu")
                                  << "; the console:\n"
                                  << console;
    }

    std::string program_path(const std::string &game)
    {
        return setting("CARD_MOUNT") + "/" + setting("GAME_DIR") + "/" + game;
    }

    // A file of the game's directory as it is on the card.
    std::string card_file(const std::string &name)
    {
        Ran read = run({setting("MTYPE"), "-i", card, "::" + setting("GAME_DIR") + "/" + name},
                       tool_limit);
        EXPECT_EQ(read.status, 0) << "mtype could not read " << name;
        return read.out;
    }

    std::vector<std::string> card_listing()
    {
        return card_directory(setting("MDIR"), card, setting("GAME_DIR"));
    }

    void expect_menu_reported_its_start()
    {
        EXPECT_EQ(menu_report(console), expected_menu_report()) << "the console:\n" << console;
    }

    void expect_consistent_card()
    {
        Ran checked = run({setting("FSCK"), "-n", card}, tool_limit, true);
        std::vector<std::string> lines = split(checked.out, '\n');
        ASSERT_GE(lines.size(), 2u) << checked.out;
        // Between fsck's name and version and its count of files and clusters.
        EXPECT_TRUE(std::all_of(lines.begin() + 1, lines.end() - 1, is_dirty_flag_report))
            << checked.out;
        EXPECT_TRUE(checked.status == 0 || checked.status == 1) << checked.out;
    }
};

std::string save_bytes()
{
    std::string bytes(std::stoul(setting("SAVE_BYTES")), '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// A game on its card, and what it leaves in its log.
struct CardGame {
    const char *game;
    std::string output; // what it writes, between the banner and the end line
    std::string end_line;
    bool saves = false; // whether it writes the save file too
};

void PrintTo(const CardGame &c, std::ostream *os)
{
    *os << c.game;
}

std::string saver_output()
{
    std::string lines;
    for (int line = 1; line <= 20; ++line)
        lines += "saver: line " + std::to_string(line) + " to " + (line % 2 ? "stdout" : "stderr") +
                 "\n";
    return lines;
}

const CardGame card_games[] = {
    {"saver", saver_output(), exit_line(3), true},
    // Dynamically linked, its library only in Corvelane/.
    {"linked",
     "linked: library ./Corvelane/libtitle.so\n"
     "linked: greetings from libtitle\n",
     exit_line(0)},
    {"crasher",
     "crasher: about to crash\n"
     "crasher: on stderr\n",
     signal_line(11, "Segmentation fault")},
};

class GameOnTheCard : public PowerCut, public testing::WithParamInterface<CardGame> {};

// However the game ended, its whole log, and its save file byte for byte, are
// on the card when the power goes at the menu, beside nothing new but them.
TEST_P(GameOnTheCard, IsWhollyOnTheCardWhenThePowerIsCutAtTheMenu)
{
    const CardGame &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(boot(c.game));

    std::string log = std::string(c.game) + "_launcher.log";
    EXPECT_EQ(card_file(log), banner(program_path(c.game)) + c.output + c.end_line);
    std::vector<std::string> files = {
        "Corvelane/", "launcher-README.txt", "launcher.conf", "launcher.gpe", c.game, log};
    if (c.saves) {
        EXPECT_TRUE(card_file(setting("SAVE_NAME")) == save_bytes())
            << "the save file is not whole";
        files.push_back(setting("SAVE_NAME"));
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(card_listing(), files);
    expect_menu_reported_its_start();
    expect_consistent_card();
}

INSTANTIATE_TEST_SUITE_P(Games, GameOnTheCard, testing::ValuesIn(card_games),
                         [](const auto &info) { return std::string(info.param.game); });

// The waiting launcher's memory on Debian's kernel, against its budgets.
TEST_F(PowerCut, WaitingLauncherMemory)
{
    ASSERT_NO_FATAL_FAILURE(boot("meter"));
    expect_waiting_memory_within(card_file("meter_launcher.log"), "the device", "",
                                 anonymous_budget_kb, pss_budget_kb);
}

} // namespace
