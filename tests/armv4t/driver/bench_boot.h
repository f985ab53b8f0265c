// The figures of the ARMv4T bench boot: the launchers it ran, the times that
// init left on the card, and the table of medians and ratios, the card
// launcher's against the minimal launcher's, and each other launcher's against
// the card launcher's.
#pragma once

#include "bench/block_ratios.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// A launcher that the boot runs, from the directory BENCH_PREFIX and its name.
struct BenchLauncher {
    std::string name, file;
};

// Each launcher's round trips in milliseconds, round by round, by its name;
// BENCH_ALONE's are those of the game and the menu alone.
using BenchTimes = std::map<std::string, std::vector<double>>;

// The two that every boot runs, which the figures compare.
const std::string card_launcher = "card";
const std::string minimal_launcher = "minimal";
// The card launcher's round trip, at most, against the minimal launcher's.
constexpr double card_goal = 1.05;
// Rounds of a block, within which each ratio is taken.
constexpr size_t bench_block_rounds = 100;

// NAME=FILE entries, separated by ';', as CMake writes a list.
inline std::vector<BenchLauncher> bench_launchers(const std::string &entries)
{
    std::vector<BenchLauncher> launchers;
    std::istringstream in(entries);
    for (std::string entry; std::getline(in, entry, ';');)
        if (size_t equals = entry.find('='); equals != std::string::npos)
            launchers.push_back({entry.substr(0, equals), entry.substr(equals + 1)});
    return launchers;
}

// The directory of the launcher `index`: each name is as long as the others,
// so that no launcher's paths take longer to walk or to write than another's.
inline std::string bench_directory(size_t index)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%02zu", BENCH_PREFIX, index);
    return name;
}

// The file init writes: a line for each directory, its name less the prefix
// and then its times in nanoseconds, and one for the game and the menu alone.
// The times come back by the launchers' names.
inline BenchTimes read_bench_times(const std::string &text,
                                   const std::vector<BenchLauncher> &launchers)
{
    std::map<std::string, std::string> names = {{BENCH_ALONE, BENCH_ALONE}};
    for (size_t i = 0; i < launchers.size(); ++i)
        names[bench_directory(i).substr(sizeof BENCH_PREFIX - 1)] = launchers[i].name;
    BenchTimes times;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string label;
        words >> label;
        auto name = names.find(label);
        std::vector<double> &ms = times[name == names.end() ? label : name->second];
        for (double ns; words >> ns;)
            ms.push_back(ns / 1e6);
    }
    return times;
}

// Every launcher, and the game and the menu alone, with a time for each round.
inline void expect_every_round(const BenchTimes &times, const std::vector<BenchLauncher> &launchers,
                               size_t rounds)
{
    std::vector<std::string> names = {BENCH_ALONE};
    for (const BenchLauncher &launcher : launchers)
        names.push_back(launcher.name);
    ASSERT_EQ(times.size(), names.size()) << "launchers in the times, and others than expected";
    for (const std::string &name : names) {
        auto found = times.find(name);
        ASSERT_NE(found, times.end()) << "no times of " << name;
        ASSERT_EQ(found->second.size(), rounds) << "rounds of " << name;
        for (double ms : found->second)
            ASSERT_GT(ms, 0.0) << "a round trip of " << name << " without time";
    }
}

inline std::string file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A launcher of a file other than the card launcher's is a build of its own:
// a flag toggled that left the bytes as they were would measure nothing.
inline void expect_builds_of_their_own(const std::vector<BenchLauncher> &launchers)
{
    auto card = std::find_if(launchers.begin(), launchers.end(),
                             [](const BenchLauncher &l) { return l.name == card_launcher; });
    ASSERT_NE(card, launchers.end()) << "no card launcher among the bench's";
    const std::string card_bytes = file_bytes(card->file);
    ASSERT_FALSE(card_bytes.empty()) << card->file;
    for (const BenchLauncher &launcher : launchers)
        if (launcher.file != card->file)
            EXPECT_TRUE(file_bytes(launcher.file) != card_bytes)
                << launcher.name << " is the card launcher, byte for byte";
}

// The table, in Markdown, and the card launcher's goal, met or missed.
inline std::string bench_report(const BenchTimes &times,
                                const std::vector<BenchLauncher> &launchers,
                                const std::string &kernel)
{
    const std::vector<double> &alone = times.at(BENCH_ALONE);
    const std::vector<double> &minimal = times.at(minimal_launcher);
    const std::vector<double> &card = times.at(card_launcher);
    const size_t rounds = alone.size(), block = std::min(bench_block_rounds, rounds);
    const double alone_ms = median(alone);
    std::string report;
    char line[512];
    std::snprintf(line, sizeof line,
                  "\n%s: %zu rounds, in blocks of %zu; medians, and ratios as medians of the "
                  "blocks' ratios\n\n",
                  kernel.c_str(), rounds, block);
    report += line;
    report += "| launcher | round trip ms | own share ms | round trip vs minimal's | own share vs "
              "minimal's | own share vs card's |\n| --- | ---: | ---: | ---: | ---: | ---: |\n";
    for (const BenchLauncher &launcher : launchers) {
        const std::vector<double> &mine = times.at(launcher.name);
        Ratios to_minimal = block_ratios(mine, minimal, alone, block);
        Ratios to_card = block_ratios(mine, card, alone, block);
        std::snprintf(line, sizeof line, "| %s | %.3f | %.3f | %.3f | %.3f | %.3f |\n",
                      launcher.name.c_str(), median(mine), median(mine) - alone_ms,
                      to_minimal.round_trip, to_minimal.own_share, to_card.own_share);
        report += line;
    }
    std::snprintf(line, sizeof line, "| game and menu alone | %.3f | | | | |\n\n", alone_ms);
    report += line;
    double ratio = shown(block_ratios(card, minimal, alone, block).round_trip);
    std::snprintf(line, sizeof line,
                  "%s: the card launcher's round trip is %.2f of the minimal launcher's, goal at "
                  "most %.2f: %s\n",
                  kernel.c_str(), ratio, card_goal, ratio <= card_goal ? "met" : "missed");
    report += line;
    return report;
}
