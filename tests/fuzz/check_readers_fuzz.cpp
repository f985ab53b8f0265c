// Any bytes as a program or library file for launcher-check's own readers.
// The libraries a file needs must be those that a plain reading of ELF's
// program headers, dynamic section and string table finds, or none for the
// right reason; the whole check of a program and of a library must end with
// findings of one line each; and FAT's refusal must name each character it
// refuses, and only those.
#include "elf_dynamic.h"
#include "fat_names.h"
#include "plain_reading.h"
#include "program_check.h"
#include "report.h"
#include "target.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

const uint64_t offset_limit = 0x7fffffff;

struct expected_needed {
    dynamic_status status;
    std::vector<std::string> names;
};

struct segment {
    uint64_t type, offset, address, size;
};

// The rules, written out plainly: a 32-bit ELF file's program headers, at most
// 256 of 32 bytes, whole within the first 2 GiB and the data; its last
// PT_DYNAMIC, whose entries, at most 4096 to DT_NULL or the segment's end, lie
// likewise; at most 256 DT_NEEDED names, each within DT_STRSZ of the table at
// DT_STRTAB, which lies whole within the file's part of a PT_LOAD segment,
// each name of 1 to 255 bytes before its zero.
expected_needed expected_libraries(const std::string &data)
{
    if (!has_elf32_header(data))
        return {DYNAMIC_NO_HEADERS, {}};
    bool big = data[5] == 2;
    uint64_t headers = *field_at(data, 28, 4, big), entry_size = *field_at(data, 42, 2, big),
             count = *field_at(data, 44, 2, big);
    if (count == 0)
        return {DYNAMIC_NONE, {}};
    if (entry_size != 32)
        return {DYNAMIC_NO_HEADERS, {}};
    if (count > 256)
        return {DYNAMIC_TOO_LARGE, {}};
    if (headers > offset_limit || headers + count * 32 > data.size())
        return {DYNAMIC_NO_HEADERS, {}};
    std::vector<segment> segments;
    std::optional<segment> dynamic;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t at = headers + i * 32;
        segment s = {*field_at(data, at, 4, big), *field_at(data, at + 4, 4, big),
                     *field_at(data, at + 8, 4, big), *field_at(data, at + 16, 4, big)};
        segments.push_back(s);
        if (s.type == 2)
            dynamic = s;
    }
    if (!dynamic)
        return {DYNAMIC_NONE, {}};
    uint64_t entries = std::min<uint64_t>(dynamic->size / 8, 4096);
    if (dynamic->offset > offset_limit ||
        (entries > 0 && dynamic->offset + entries * 8 > data.size()))
        return {DYNAMIC_MALFORMED, {}};
    std::vector<uint64_t> needed;
    std::optional<uint64_t> table;
    uint64_t table_size = 0;
    bool ended = false;
    for (uint64_t i = 0; i < entries && !ended; ++i) {
        uint64_t tag = *field_at(data, dynamic->offset + i * 8, 4, big);
        uint64_t value = *field_at(data, dynamic->offset + i * 8 + 4, 4, big);
        if (tag == 0)
            ended = true;
        else if (tag == 1 && needed.size() == 256)
            return {DYNAMIC_TOO_LARGE, {}};
        else if (tag == 1)
            needed.push_back(value);
        else if (tag == 5)
            table = value;
        else if (tag == 10)
            table_size = value;
    }
    if (!ended && dynamic->size / 8 > 4096)
        return {DYNAMIC_TOO_LARGE, {}};
    if (needed.empty())
        return {DYNAMIC_READ, {}};
    if (!table)
        return {DYNAMIC_MALFORMED, {}};
    std::optional<uint64_t> table_at;
    for (const segment &s : segments) {
        if (s.type != 1 || *table < s.address || *table - s.address >= s.size)
            continue;
        if (table_size > s.size - (*table - s.address))
            return {DYNAMIC_MALFORMED, {}};
        table_at = s.offset + (*table - s.address);
        break;
    }
    if (!table_at)
        return {DYNAMIC_MALFORMED, {}};
    std::vector<std::string> names;
    for (uint64_t at : needed) {
        if (at >= table_size)
            return {DYNAMIC_MALFORMED, {}};
        uint64_t start = *table_at + at, length = std::min<uint64_t>(table_size - at, 256);
        if (start > offset_limit || start + length > data.size())
            return {DYNAMIC_MALFORMED, {}};
        std::string bytes = data.substr(start, length);
        size_t zero = bytes.find('\0');
        if (zero == std::string::npos)
            return {length > 255 ? DYNAMIC_TOO_LARGE : DYNAMIC_MALFORMED, {}};
        if (zero == 0)
            return {DYNAMIC_MALFORMED, {}};
        names.push_back(bytes.substr(0, zero));
    }
    return {DYNAMIC_READ, names};
}

std::string expected_refusal(const std::string &name)
{
    std::vector<std::string> refused;
    for (unsigned char c : name) {
        std::string word;
        if (c < 0x20) {
            char text[40];
            std::snprintf(text, sizeof text, "a control character (byte 0x%02x)", c);
            word = text;
        } else if (std::string("\"*:<>?\\|").find(char(c)) != std::string::npos) {
            word = std::string("'") + char(c) + "'";
        }
        bool known = false;
        for (const auto &w : refused)
            known = known || w == word;
        if (!word.empty() && !known)
            refused.push_back(word);
    }
    std::string text;
    for (size_t i = 0; i < refused.size(); ++i)
        text += (i == 0 ? "" : i + 1 == refused.size() ? " and " : ", ") + refused[i];
    return text;
}

void check_lines(const report &found)
{
    for (const finding &f : found.findings)
        check(!f.text.empty() && finding_line(f, "game").find('\n') == std::string::npos,
              "each finding is one line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int file = memfd_create("program", 0);
    std::string bytes(reinterpret_cast<const char *>(data), size);
    check(file >= 0 && ftruncate(file, 0) == 0 && lseek(file, 0, SEEK_SET) == 0 &&
              write(file, data, size) == ssize_t(size),
          "the program file can be written");

    needed_libraries found = read_needed_libraries(file);
    expected_needed expected = expected_libraries(bytes);
    check(found.status == expected.status, "the status follows the rules");
    check(found.names == expected.names, "the names are read exactly");

    // On the oldest target and on the newest kernel, as a program and as a library.
    for (kernel_kind kernel : {KERNEL_OLD_ABI, KERNEL_EABI}) {
        target held_to = {architecture_named(oldest_processor), kernel};
        report checked;
        check(lseek(file, 0, SEEK_SET) == 0, "the program file can be read again");
        program_facts facts =
            check_program_file(file, "game", "/mnt/sd/game/game", held_to, checked);
        check(!checked.findings.empty(), "a program always gets a finding");
        check_lines(checked);
        check(facts.needed.empty() || facts.needed == expected.names,
              "the program's libraries are those read");
        library_facts library = examine_library(file, facts.abi, held_to);
        check(library.fault.empty() != library.kind.empty(),
              "a library has a fault or a kind, not both");
    }

    std::string name = bytes.substr(0, std::min<size_t>(bytes.find('\0'), 255));
    check(fat_refusal(name) == expected_refusal(name), "FAT's refusal follows the rules");
    return 0;
}
