// The parent's number as the ancestor walk reads it from one line of
// /proc/PID/stat, whose command name is the process's own to choose.
#include "nesting.h"

#include <gtest/gtest.h>

#include <string>

struct StatLine {
    std::string line;
    pid_t parent; // 0: the walk stops here
};

static const StatLine stat_lines[] = {
    {"4242 (launcher.gpe) S 17 4242 17 0 -1 4194560 95 0 0 0", 17},
    {"4242 (sh) R 1 4242", 1},
    // A name is up to 15 bytes of anything: blanks, parentheses, a newline.
    {"4242 (my game) S 300 4242 17", 300},
    {"4242 (wrap)per) S 301 4242 17", 301},
    {"4242 (a) S 9 (b)) S 302 4242 17", 302},
    {"4242 ()) S 1) S 303 4242", 303},
    {"4242 (two\nlines) S 304 4242", 304},
    {"4242 () S 305 4242", 305},
    // The largest number a pid can be, and the first past it.
    {"4242 (big) S 2147483647 4242", 2147483647},
    {"4242 (big) S 2147483648 4242", 0},
    {"4242 (big) S 99999999999999999999999 4242", 0},
    {"4242 (big) S 4294967306 4242", 0},
    // No parent to read.
    {"4242 (init) S 0 4242", 0},
    {"4242 (neg) S -5 4242", 0},
    {"4242 (cut) S ", 0},
    {"4242 (cut) S", 0},
    {"4242 (cut)", 0},
    {"4242 (cut) SS 7", 0},
    {"4242 (cut)S 7", 0},
    {"4242 no name S 7", 0},
    {"", 0},
};

class ParentInProcessStat : public testing::TestWithParam<StatLine> {};

TEST_P(ParentInProcessStat, IsTheFieldAfterTheLastParenthesisOrNone)
{
    EXPECT_EQ(parent_in_process_stat(GetParam().line.c_str()), GetParam().parent)
        << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Lines, ParentInProcessStat, testing::ValuesIn(stat_lines));
