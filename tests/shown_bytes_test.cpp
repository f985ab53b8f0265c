// How the launcher shows bytes it did not write itself, from a file whose bytes
// are untrusted or from a name, as tables of cases.
#include "shown_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string shown(const std::string &bytes)
{
    std::string out(SHOWN_BYTE_SIZE * bytes.size() + 2, '#');
    size_t length = show_bytes(bytes.data(), bytes.size(), out.data());
    EXPECT_EQ(out[SHOWN_BYTE_SIZE * bytes.size() + 1], '#') << "written past the buffer";
    EXPECT_EQ(length, std::strlen(out.c_str()));
    out.resize(length);
    return out;
}

TEST(ShowBytes, EscapesEachControlByteAndKeepsTheRest)
{
    const struct {
        const char *what;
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
            EXPECT_TRUE(got.size() == 2 || got.size() == SHOWN_BYTE_SIZE) << byte;
        } else {
            EXPECT_EQ(got, one) << byte;
        }
    }
}

// A text without control bytes is shown as it is, with no copy made; one with
// them is shown in the buffer given, as show_bytes shows it.
TEST(ShownText, IsTheTextItselfOrItsBytesShown)
{
    const struct {
        const char *what;
        std::string text, shown;
        bool copied;
    } cases[] = {
        {"nothing", "", "", false},
        {"a path", "/mnt/sd/game/game", "/mnt/sd/game/game", false},
        {"UTF-8 and a blank", "/mnt/sd/caf\xc3\xa9 game", "/mnt/sd/caf\xc3\xa9 game", false},
        {"an escape sequence", "/mnt/sd/\x1b[2Jgame", "/mnt/sd/\\x1b[2Jgame", true},
        {"a newline that would forge a line", "game\nFAILED !", "game\\nFAILED !", true},
        {"the delete byte at the end", "game\x7f", "game\\x7f", true},
        {"a tab at the start", "\tgame", "\\tgame", true},
    };
    for (const auto &c : cases) {
        std::string buffer(SHOWN_BYTE_SIZE * c.text.size() + 2, '#');
        const char *shown = shown_text(c.text.c_str(), buffer.data());
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(shown == buffer.data(), c.copied) << c.what;
        if (!c.copied)
            EXPECT_EQ(buffer, std::string(buffer.size(), '#')) << c.what << ": the buffer written";
        EXPECT_EQ(buffer.back(), '#') << c.what << ": written past the buffer";
    }
}

} // namespace
