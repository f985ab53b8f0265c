// libFuzzer over the card runtime's snprintf, compared byte for byte with
// glibc's: formats of plain bytes and %s %d %u %c %% (up to four arguments), any
// buffer size up to past the whole text.
//
// Input: two bytes of buffer size, then the format's pieces, each a byte that
// picks a conversion or is taken as plain text; a conversion's argument follows
// it (a zero-terminated string, or four bytes of a number).
#include "runtime/include/stdio.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum { MOST_ARGUMENTS = 4 };
// Bytes below this pick a conversion; from it on they are plain text ('%' is 0x25).
enum { FIRST_PLAIN_BYTE = 0x30 };

struct Input {
    const uint8_t *data;
    size_t size;

    uint8_t byte() { return size > 0 ? (--size, *data++) : 0; }
    uint32_t word() { return byte() | byte() << 8 | byte() << 16 | uint32_t(byte()) << 24; }
    std::string text()
    {
        std::string t;
        while (size > 0 && *data != 0)
            t += char(byte());
        byte();
        return t;
    }
};

template <typename... Args> void compare(const std::string &format, size_t size, Args... args)
{
    std::vector<char> ours(size + 1, '#'), theirs(size + 1, '#');
    int our_length = rt_snprintf(ours.data(), size, format.c_str(), args...);
    int their_length = snprintf(theirs.data(), size, format.c_str(), args...);
    if (our_length != their_length || ours != theirs)
        __builtin_trap();
}

// The arguments are kept alive here, as many as there are conversions.
struct Arguments {
    std::string kinds;
    std::vector<std::string> texts;
    std::vector<uint32_t> numbers;
};

template <typename... Args>
void call_with(const std::string &format, size_t size, const Arguments &given, size_t next,
               Args... args)
{
    if constexpr (sizeof...(Args) < MOST_ARGUMENTS) {
        if (next < given.kinds.size()) {
            switch (given.kinds[next]) {
            case 's':
                return call_with(format, size, given, next + 1, args..., given.texts[next].c_str());
            case 'd':
                return call_with(format, size, given, next + 1, args..., int(given.numbers[next]));
            case 'u':
                return call_with(format, size, given, next + 1, args...,
                                 unsigned(given.numbers[next]));
            default:
                return call_with(format, size, given, next + 1, args...,
                                 int(char(given.numbers[next])));
            }
        }
    }
    compare(format, size, args...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in{data, size};
    size_t buffer_size = in.byte() | in.byte() << 8;
    std::string format;
    Arguments given;
    while (in.size > 0) {
        uint8_t piece = in.byte();
        if (piece >= FIRST_PLAIN_BYTE) {
            format += char(piece);
            continue;
        }
        const char conversion = "sduc%"[piece % 5];
        if (conversion == '%') {
            format += "%%";
        } else if (given.kinds.size() < MOST_ARGUMENTS) {
            format += '%';
            format += conversion;
            given.kinds += conversion;
            given.texts.push_back(conversion == 's' ? in.text() : "");
            given.numbers.push_back(conversion == 's' ? 0 : in.word());
        }
    }
    call_with(format, buffer_size % 1024, given, 0);
    return 0;
}
