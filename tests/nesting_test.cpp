// The parent's number and the text's size as the ancestor walk reads them from
// one line of /proc/PID/stat, whose command name is the process's own to choose.
#include "nesting.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

struct StatLine {
    std::string line;
    pid_t parent;            // 0: the walk stops here
    unsigned long text_size; // 0: unknown, and the ancestor's file is looked at
};

// A whole line of a process whose parent is at the end of `head`, with the
// fields up to the text's start and end, then `code` and what follows.
static std::string stat_line(const std::string &head, const std::string &code,
                             const std::string &middle = " 4242 17 34816 4242 4194560 95 0 0 0 3 "
                                                         "1 0 0 20 0 1 0 1234 1662976 60 "
                                                         "4294967295 ")
{
    return head + middle + code + " 3196825280 3196824000 0 0";
}

static const StatLine stat_lines[] = {
    {stat_line("4242 (launcher.gpe) S 17", "65536 81652"), 17, 16116},
    // A name is up to 15 bytes of anything: blanks, parentheses, a newline.
    {stat_line("4242 (my game) S 300", "65536 81652"), 300, 16116},
    {stat_line("4242 (a) S 9 (b)) S 302", "65536 81652"), 302, 16116},
    {stat_line("4242 (two\nlines) S 304", "65536 81652"), 304, 16116},
    // A real-time process's priority and a nice one's niceness are negative.
    {stat_line("4242 (rt) S 5", "65536 81652",
               " 4242 17 0 -1 4194560 95 0 0 0 3 1 0 0 -100 -20 1 0 1234 1662976 60 4294967295 "),
     5, 16116},
    // A 64-bit machine's addresses, past a 32-bit one's; the largest address
    // an unsigned long holds, and ten times it.
    {stat_line("4242 (sh) S 8", "94811223121920 94811223240577"), 8,
     sizeof(unsigned long) == 8 ? 118657UL : 0UL},
    {stat_line("4242 (sh) S 8", "0 " + std::to_string(~0UL)), 8, ~0UL},
    {stat_line("4242 (sh) S 8", "0 " + std::to_string(~0UL) + "0"), 8, 0},
    // Read 1 and 1 where the system keeps them from the reader, 0 and 0 for a
    // process without memory of its own: no size.
    {stat_line("4242 (sudo) S 9", "1 1"), 9, 0},
    {stat_line("2 (kthreadd) S 0", "0 0"), 0, 0},
    {stat_line("4242 (odd) S 9", "81652 65536"), 9, 0},
    {stat_line("4242 (big) S 9", "65536 99999999999999999999999"), 9, 0},
    // Cut short by the read: the end is not known to be whole, even where its
    // digits so far are past the start.
    {"4242 (cut) S 9 4242 17 34816 4242 4194560 95 0 0 0 3 1 0 0 20 0 1 0 1234 1662976 60 "
     "4294967295 65536 8165",
     9, 0},
    {"4242 (cut) S 9 4242 17 34816 4242 4194560 95 0 0 0 3 1 0 0 20 0 1 0 1234 1662976 60 "
     "4294967295 65536 81652",
     9, 0},
    {"4242 (cut) S 9 4242 17 34816 4242 4194560 95 0 0 0 3 1 0 0 20 0 1 0 1234 1662976 60 "
     "4294967295 65536 816529",
     9, 0},
    {"4242 (cut) S 9 4242 17 34816 4242 4194560 95 0 0 0 3 1 0 0 20 0 1 0 1234 1662976 60 "
     "4294967295 65536 ",
     9, 0},
    {"4242 (cut) S 9 4242 17 34816 4242", 9, 0},
    {"4242 (sh) R 1 4242", 1, 0},
    {"4242 (wrap)per) S 301 4242 17", 301, 0},
    {"4242 ()) S 1) S 303 4242", 303, 0},
    {"4242 () S 305 4242", 305, 0},
    // The largest number a pid can be, and the first past it.
    {"4242 (big) S 2147483647 4242", 2147483647, 0},
    {"4242 (big) S 2147483648 4242", 0, 0},
    {"4242 (big) S 99999999999999999999999 4242", 0, 0},
    {"4242 (big) S 4294967306 4242", 0, 0},
    // No parent to read.
    {"4242 (init) S 0 4242", 0, 0},
    {"4242 (neg) S -5 4242", 0, 0},
    {"4242 (cut) S ", 0, 0},
    {"4242 (cut) S", 0, 0},
    {"4242 (cut)", 0, 0},
    {"4242 (cut) SS 7", 0, 0},
    {"4242 (cut)S 7", 0, 0},
    {"4242 no name S 7", 0, 0},
    {"", 0, 0},
};

// The line, quoted and escaped, as its test's name: one line, its blanks kept.
void PrintTo(const StatLine &c, std::ostream *os)
{
    *os << testing::PrintToString(c.line);
}

class ParseProcessStat : public testing::TestWithParam<StatLine> {};

TEST_P(ParseProcessStat, GivesTheParentAndTheTextsSizeOrNone)
{
    unsigned long text_size = 12345;
    EXPECT_EQ(parse_process_stat(GetParam().line.c_str(), text_size), GetParam().parent)
        << GetParam().line;
    EXPECT_EQ(text_size, GetParam().text_size) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Lines, ParseProcessStat, testing::ValuesIn(stat_lines));
