// What the fuzz targets share of their plain readings of the bytes they are
// given, to which they compare the readers: a field, a whole 32-bit ELF
// header, and a rule that must hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

// An unsigned field of `size` bytes at `at`, if the data holds it.
inline std::optional<uint64_t> field_at(const std::string &data, uint64_t at, size_t size, bool big)
{
    if (at > data.size() || data.size() - at < size)
        return std::nullopt;
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value = (value << 8) | uint8_t(data[at + (big ? i : size - 1 - i)]);
    return value;
}

// Whether the data starts with the whole header of a 32-bit ELF file of
// either byte order.
inline bool has_elf32_header(const std::string &data)
{
    return data.size() >= 52 &&
           data.compare(0, 4,
                        "\x7f"
                        "ELF") == 0 &&
           data[4] == 1 && (data[5] == 1 || data[5] == 2);
}

// Stops the run, for libFuzzer to keep the input, where a rule does not hold.
inline void check(bool holds, const char *rule)
{
    if (!holds) {
        std::fprintf(stderr, "broken rule: %s\n", rule);
        std::abort();
    }
}
