// What the host bench and the ARMv4T bench boot share: medians, and each
// launcher's ratios to the minimal launcher taken within blocks of rounds. A
// stretch of a run in which the machine was busier, or slower, moves both
// launchers of its block alike, and then stands as one ratio of many.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

// A ratio as the tables print it, two decimals, so that a budget is judged on
// the figure that is shown.
inline double shown(double ratio)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return std::strtod(text, nullptr);
}

template <typename T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The values of rounds [first, first + count).
inline std::vector<double> block_of(const std::vector<double> &values, size_t first, size_t count)
{
    return std::vector<double>(values.begin() + long(first), values.begin() + long(first + count));
}

// A launcher's round trip and own share (its round trip less that of the
// program and the menu alone) against the minimal launcher's, each the median
// of its ratios within the blocks of rounds.
struct Ratios {
    double round_trip, own_share;
};

inline Ratios block_ratios(const std::vector<double> &mine, const std::vector<double> &minimal,
                           const std::vector<double> &alone, size_t block)
{
    std::vector<double> round_trips, own_shares;
    for (size_t first = 0; first + block <= mine.size(); first += block) {
        double ours = median(block_of(mine, first, block));
        double theirs = median(block_of(minimal, first, block));
        double base = median(block_of(alone, first, block));
        round_trips.push_back(ours / theirs);
        own_shares.push_back((ours - base) / (theirs - base));
    }
    return {median(round_trips), median(own_shares)};
}
