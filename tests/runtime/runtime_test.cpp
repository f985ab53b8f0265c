// The card runtime's portable part against the host's glibc: the texts word for
// word, snprintf byte for byte with its return value, the string functions by
// their results.
#include "runtime/include/stdio.h"
#include "runtime/include/string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Numbers around and past every table's ends, and the extremes.
std::vector<int> numbers_up_to(int last)
{
    std::vector<int> numbers = {INT_MIN, INT_MIN + 1, -1000, INT_MAX, 1000};
    for (int n = -3; n <= last; ++n)
        numbers.push_back(n);
    return numbers;
}

// The errors that the calls whose failures the launcher reports can give, as
// their manuals list them (execve, open, fstat, fcntl, ftruncate, getcwd,
// vfork), and the
// file systems' own (EIO, ESTALE, EUCLEAN, EREMOTEIO, EDQUOT, ENOMEDIUM).
const int reported_errors[] = {
    0,       EPERM,   ENOENT,       EINTR,  EIO,      ENXIO,     E2BIG,   ENOEXEC,
    EBADF,   EAGAIN,  ENOMEM,       EACCES, EFAULT,   EBUSY,     EEXIST,  ENODEV,
    ENOTDIR, EISDIR,  EINVAL,       ENFILE, EMFILE,   ETXTBSY,   EFBIG,   ENOSPC,
    EROFS,   ERANGE,  ENAMETOOLONG, ENOSYS, ELOOP,    EOVERFLOW, ELIBBAD, EOPNOTSUPP,
    ESTALE,  EUCLEAN, EREMOTEIO,    EDQUOT, ENOMEDIUM};

TEST(Texts, EveryErrorTheLauncherReportsIsWordedAsGlibcWordsIt)
{
    for (int error : reported_errors)
        EXPECT_STREQ(rt_strerror(error), strerror(error)) << "error " << error;
}

// The card binary has room for no more texts: any other error, which none of
// those calls gives, is named by its number.
TEST(Texts, AnyOtherErrorIsNamedByItsNumber)
{
    for (int error : numbers_up_to(150)) {
        if (std::find(std::begin(reported_errors), std::end(reported_errors), error) ==
            std::end(reported_errors))
            EXPECT_EQ(std::string(rt_strerror(error)), "Unknown error " + std::to_string(error));
    }
}

TEST(Texts, EverySignalIsWordedAsGlibcWordsIt)
{
    for (int signal : numbers_up_to(80))
        EXPECT_STREQ(rt_strsignal(signal), strsignal(signal)) << "signal " << signal;
}

TEST(Texts, NumbersWithoutTextAreNamedWithTheirNumber)
{
    EXPECT_STREQ(rt_strerror(41), "Unknown error 41");
    EXPECT_STREQ(rt_strerror(-2), "Unknown error -2");
    EXPECT_STREQ(rt_strerror(INT_MIN), "Unknown error -2147483648");
    EXPECT_STREQ(rt_strsignal(0), "Unknown signal 0");
    EXPECT_STREQ(rt_strsignal(32), "Unknown signal 32");
    EXPECT_STREQ(rt_strsignal(65), "Unknown signal 65");
}

// The runtime's snprintf and glibc's, into buffers of `size` bytes that start
// out alike, must leave the same bytes and give the same length.
template <typename... Args> void expect_as_glibc(size_t size, const char *format, Args... args)
{
    std::string ours(size + 8, '#'), theirs(size + 8, '#');
    int our_length = rt_snprintf(ours.data(), size, format, args...);
    int their_length = snprintf(theirs.data(), size, format, args...);
    EXPECT_EQ(our_length, their_length) << "format \"" << format << "\", size " << size;
    EXPECT_EQ(ours, theirs) << "format \"" << format << "\", size " << size;
}

TEST(Format, EachConversionAsGlibc)
{
    for (size_t size : {64, 1000}) {
        expect_as_glibc(size, "plain text");
        expect_as_glibc(size, "");
        expect_as_glibc(size, "%s|%s|%s", "word", "", static_cast<const char *>(nullptr));
        expect_as_glibc(size, "%d %d %d %d %d", 0, 7, -7, INT_MAX, INT_MIN);
        expect_as_glibc(size, "%d %d %d %d", 9, 10, 99, 100);
        expect_as_glibc(size, "%d %d %d", 1000000000, -1000000000, 999999999);
        expect_as_glibc(size, "%u %u %u %u", 0u, 10u, 4294967295u, 2147483648u);
        expect_as_glibc(size, "%c%c%c", 'a', '\xC2', '\xA0');
        expect_as_glibc(size, "100%% %%%s%%", "sure");
        expect_as_glibc(size, "[ Starting\xC2\xA0]---{ %s }-----------------------\n",
                        "/mnt/sd/games/demo");
        expect_as_glibc(size, "Program ended by signal %d (%s)\n", 11, "Segmentation fault");
    }
}

// glibc knows many more conversions; the launcher uses none of them, and the
// runtime writes one it does not know as it stands, where a mistake shows,
// taking no argument for it.
TEST(Format, AConversionItDoesNotKnowIsWrittenAsItStands)
{
    char text[32];
    EXPECT_EQ(rt_snprintf(text, sizeof text, "%x"), 2);
    EXPECT_STREQ(text, "%x");
    EXPECT_EQ(rt_snprintf(text, sizeof text, "%x %ld|%s", "word"), 11);
    EXPECT_STREQ(text, "%x %ld|word");
}

TEST(Format, AZeroByteCharacterIsWrittenAndCounted)
{
    char text[8] = "xxxxxxx";
    EXPECT_EQ(rt_snprintf(text, sizeof text, "a%cb", 0), 3);
    EXPECT_EQ(std::string(text, 4), std::string("a\0b\0", 4));
}

TEST(Format, TextThatDoesNotFitIsCutAndStillCountedWhole)
{
    const char *format = "%s: %d of %u (%c)";
    // Every size from nothing to more than enough, so that the cut falls in
    // each part of the text.
    for (size_t size = 0; size <= 40; ++size)
        expect_as_glibc(size, format, "Could not start /x", -2147483647, 4000000000u, 'z');
}

TEST(Format, ASizeOfZeroWritesNothing)
{
    char text[4] = "abc";
    EXPECT_EQ(rt_snprintf(text, 0, "%s", "long enough"), 11);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(rt_snprintf(nullptr, 0, "%d", -12345), 6);
}

TEST(Strings, LengthsAndCopies)
{
    EXPECT_EQ(rt_strlen(""), 0u);
    EXPECT_EQ(rt_strlen("\xC2\xA0x"), 3u);
    std::string long_text(5000, 'q');
    EXPECT_EQ(rt_strlen(long_text.c_str()), 5000u);

    char to[8] = "-------";
    EXPECT_EQ(rt_memcpy(to + 1, "abc", 3), to + 1);
    EXPECT_STREQ(to, "-abc---");
    EXPECT_EQ(rt_memcpy(to, "zz", 0), to);
    EXPECT_STREQ(to, "-abc---");
    EXPECT_EQ(rt_memset(to + 2, 0xC2, 3), to + 2);
    EXPECT_STREQ(to, "-a\xC2\xC2\xC2--");
    rt_memset(to, 0, sizeof to);
    EXPECT_EQ(std::string(to, sizeof to), std::string(sizeof to, '\0'));
}

int sign(int n)
{
    return (n > 0) - (n < 0);
}

struct Comparison {
    const char *left, *right;
    size_t length;
};

TEST(Strings, ComparisonsOrderAsGlibcDoesBytesAsUnsigned)
{
    const Comparison cases[] = {
        {"abc", "abc", 3},     {"abc", "abd", 3},   {"abd", "abc", 3}, {"abc", "abd", 2},
        {"a\x80", "a\x7f", 2}, {"\xff", "\x01", 1}, {"", "", 0},       {"x", "y", 0},
    };
    for (const Comparison &c : cases) {
        EXPECT_EQ(sign(rt_memcmp(c.left, c.right, c.length)),
                  sign(memcmp(c.left, c.right, c.length)))
            << c.left << " " << c.right << " " << c.length;
        EXPECT_EQ(sign(rt_strncmp(c.left, c.right, c.length)),
                  sign(strncmp(c.left, c.right, c.length)))
            << c.left << " " << c.right << " " << c.length;
    }
}

TEST(Strings, StrncmpStopsAtTheEndOfEitherString)
{
    EXPECT_LT(rt_strncmp("ab", "abc", 10), 0);
    EXPECT_GT(rt_strncmp("abc", "ab", 10), 0);
    // Bytes past the terminator are never compared.
    const char left[] = {'a', '\0', 'x'}, right[] = {'a', '\0', 'y'};
    EXPECT_EQ(rt_strncmp(left, right, 3), 0);
    EXPECT_EQ(rt_strncmp("LD_LIBRARY_PATH=a", "LD_LIBRARY_PATH=b", 16), 0);
}

TEST(Strings, StrchrFindsTheFirstByteOrTheTerminator)
{
    const char text[] = "a=b=c";
    EXPECT_EQ(rt_strchr(text, '='), text + 1);
    EXPECT_EQ(rt_strchr(text, 'c'), text + 4);
    EXPECT_EQ(rt_strchr(text, '\0'), text + 5);
    EXPECT_EQ(rt_strchr(text, 'z'), nullptr);
    const char space[] = "\xC2\xA0";
    EXPECT_EQ(rt_strchr(space, 0xA0), space + 1);
    EXPECT_EQ(rt_strchr(space, 0xA0 - 256), space + 1);
    EXPECT_EQ(rt_strchr("", 'a'), nullptr);
}

TEST(Strings, StrrchrFindsTheLastByteOrTheTerminator)
{
    // The launcher finds the end of a command name that may hold parentheses.
    const char stat[] = "42 (a) b)) S 7";
    EXPECT_EQ(rt_strrchr(stat, ')'), strrchr(stat, ')'));
    EXPECT_EQ(rt_strrchr(stat, '4'), stat);
    EXPECT_EQ(rt_strrchr(stat, '\0'), stat + sizeof stat - 1);
    EXPECT_EQ(rt_strrchr(stat, 'z'), nullptr);
    EXPECT_EQ(rt_strrchr("", 'a'), nullptr);
    const char space[] = "\xC2\xA0\xC2\xA0";
    EXPECT_EQ(rt_strrchr(space, 0xC2 - 256), space + 2);
}

} // namespace
