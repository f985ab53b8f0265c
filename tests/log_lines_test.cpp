// How the log shows bytes taken from a file whose bytes are untrusted, as a
// table of cases.
#include "log_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Both tests go through this helper, so every case also checks the buffer's bound, the ending zero
// and the returned length.
std::string shown(const std::string &bytes)
{
    // Room for each byte at its longest escape, the ending zero and one guard byte. For "a\nb"
    // that is 4 * 3 + 2 = 14: text and zero fit in 0 to 12, and 13 must stay '#'.
    std::string out(SHOWN_BYTE_SIZE * bytes.size() + 2, '#');
    size_t length = show_bytes(bytes.data(), bytes.size(), out.data());
    EXPECT_EQ(out[SHOWN_BYTE_SIZE * bytes.size() + 1], '#') << "written past the buffer";
    // strlen stops at the first zero, so a raw zero byte let through would make the lengths
    // differ.
    EXPECT_EQ(length, std::strlen(out.c_str()));
    out.resize(length);
    return out;
}

TEST(ShowBytes, EscapesEachControlByteAndKeepsTheRest)
{
    const struct {
        const char *what;
        // std::string, as a C string would end at the zero byte case's second character.
        std::string bytes, shown;
    } cases[] = {
        {"nothing", "", ""},
        {"a path", "/lib/ld-linux.so.3", "/lib/ld-linux.so.3"},
        {"a newline", "a\nb", "a\\nb"},
        {"a tab", "a\tb", "a\\tb"},
        {"a carriage return", "sh\r", "sh\\r"},
        {"a zero byte", std::string("a\0b", 3), "a\\x00b"},
        {"an escape", "\x1b[2J", "\\x1b[2J"},
        {"the last control byte", "\x1f", "\\x1f"},
        {"a blank", " ", " "},
        {"a tilde", "~", "~"},
        {"the delete byte", "\x7f", "\\x7f"},
        {"a backslash", "a\\b", "a\\b"},
        {"UTF-8", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"0x80 and 0xFF", "\x80\xff", "\x80\xff"},
        {"vertical tab and form feed", "\v\f", "\\x0b\\x0c"},
        {"a forged end line", "ld.so\nProgram ended with exit status 0",
         "ld.so\\nProgram ended with exit status 0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shown(c.bytes), c.shown) << c.what;
}

// Every byte, one at a time: below 0x20 and 0x7F escaped, the rest as it is.
TEST(ShowBytes, TakesEveryByte)
{
    for (int byte = 0; byte < 256; ++byte) {
        std::string one(1, char(byte));
        std::string got = shown(one);
        if (byte < 0x20 || byte == 0x7f) {
            EXPECT_EQ(got[0], '\\') << byte;
            // Two characters for newline, tab and carriage return, four for the others, as in
            // \x1b; the table pins the exact text.
            EXPECT_TRUE(got.size() == 2 || got.size() == SHOWN_BYTE_SIZE) << byte;
        } else {
            // Bytes from 0x80 up pass even alone, where they are not valid UTF-8.
            EXPECT_EQ(got, one) << byte;
        }
    }
}

} // namespace
