// A copy of a program cut short, as a table of cases: Linux 2.4's loader
// meets each of them in a way of its own (ENOMEM for an ELF header cut, a
// start with nothing mapped at 43 and 44 bytes, a garbage loader's path for a
// cut PT_INTERP, SIGBUS for segments past the end), and the launcher says the
// same of all of them.
#include "cut_short.h"
#include "elf_headers.h"
#include "memory_file.h"
#include "test_directories.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// An ARM program of the old ABI as a linker lays one out, its PT_LOAD over the
// whole file; one more program header, PT_NULL, is there for a row to fill.
elf::Linked dynamic_program()
{
    elf::Linked l;
    l.needed = {"libc.so.6"};
    l.loader = "/lib/ld-linux.so.2";
    l.file_attributes = "\x06\x02"; // Tag_CPU_arch: v4T
    l.extra_program_headers = 1;
    return l;
}

const std::string whole = elf::linked(dynamic_program());
// The ELF header, then PT_LOAD, PT_INTERP, PT_DYNAMIC and PT_NULL, then the
// loader's path.
const size_t loader_at = 52 + 4 * 32;

// The 32-bit file `bytes` with its program header `index` set.
std::string with_segment(std::string bytes, size_t index, uint32_t type, uint32_t offset,
                         uint32_t size, bool big = false)
{
    size_t at = 52 + index * 32;
    elf::put(bytes, at, type, 4, big);
    elf::put(bytes, at + 4, offset, 4, big);
    elf::put(bytes, at + 16, size, 4, big);
    return bytes;
}

std::string with_field(std::string bytes, size_t at, uint64_t value, size_t size)
{
    elf::put(bytes, at, value, size, false);
    return bytes;
}

// A 64-bit x86-64 program of one PT_LOAD segment, at `offset`, of `size` bytes
// of the file, which holds `length` bytes.
std::string wide_program(uint64_t offset, uint64_t size, size_t length)
{
    std::string bytes = elf::header(elf::x86_64, true);
    elf::put(bytes, 32, 64, 8, false); // e_phoff
    elf::put(bytes, 54, 56, 2, false); // e_phentsize
    elf::put(bytes, 56, 1, 2, false);  // e_phnum
    std::string entry(56, '\0');
    elf::put(entry, 0, elf::pt_load, 4, false);
    elf::put(entry, 8, offset, 8, false);
    elf::put(entry, 32, size, 8, false);
    bytes += entry;
    bytes.resize(length, 'x');
    return bytes;
}

std::string cut(size_t size)
{
    return "the file is cut short: " + std::to_string(size) + " bytes; copy it again";
}

std::string cut_of(size_t size, size_t needed)
{
    return "the file is cut short: " + std::to_string(size) + " of " + std::to_string(needed) +
           " bytes; copy it again";
}

struct CutCase {
    const char *what;
    std::string file;
    std::optional<std::string> fact; // how the log says it, for a file cut short
};

void PrintTo(const CutCase &c, std::ostream *os)
{
    *os << c.what;
}

const CutCase cut_cases[] = {
    {"the whole program", whole, std::nullopt},
    {"an ELF header cut before its machine", whole.substr(0, 19), std::nullopt},
    {"an ELF header cut at 20 bytes, which Linux 2.4 refuses with ENOMEM", whole.substr(0, 20),
     cut(20)},
    {"an ELF header cut at 44 bytes, which Linux 2.4 starts with nothing mapped",
     whole.substr(0, 44), cut(44)},
    {"the ELF header alone, its program headers past the end", whole.substr(0, 52), cut(52)},
    {"program headers cut", whole.substr(0, 100), cut(100)},
    {"program headers far past the end", with_field(whole, 28, 0x7fffff00, 4), cut(whole.size())},
    {"PT_INTERP's path cut, which Linux 2.4 reads as a garbage loader's path",
     whole.substr(0, loader_at + 5), cut_of(loader_at + 5, whole.size())},
    {"segments past the end, which Linux 2.4 maps to end by SIGBUS",
     whole.substr(0, whole.size() - 10), cut_of(whole.size() - 10, whole.size())},
    {"big-endian, its segments past the end",
     [] {
         elf::Linked l = dynamic_program();
         l.big = true;
         return elf::linked(l).substr(0, 300);
     }(),
     cut_of(300, whole.size())},
    {"a segment cut, whatever follows it whole", with_segment(whole, 3, elf::pt_load, 200, 4000),
     cut_of(whole.size(), 4200)},
    {"a file cut past its segments, in its sections alone",
     [] {
         elf::Linked l = dynamic_program();
         l.load_size = 250;
         return elf::linked(l).substr(0, 260);
     }(),
     std::nullopt},
    {"a PT_LOAD segment of no bytes of the file, past its end",
     with_segment(whole, 3, elf::pt_load, 0x100000, 0), std::nullopt},
    {"a PT_DYNAMIC past the end, which no PT_LOAD holds",
     with_segment(whole, 3, elf::pt_dynamic, 0x100000, 8), std::nullopt},
    {"a segment past 2 GiB", with_segment(whole, 3, elf::pt_load, 0x7fffff00, 0x1000),
     cut(whole.size())},
    {"a segment whose end would wrap 32 bits",
     with_segment(whole, 3, elf::pt_load, 0x7ffffff0, 0xffffff00), cut(whole.size())},
    {"64-bit, its segment past the end", wide_program(0, 5000, 1000), cut_of(1000, 5000)},
    {"64-bit, whole", wide_program(0, 1000, 1000), std::nullopt},
    {"64-bit, a segment's offset past 32 bits", wide_program(1ULL << 32, 16, 1000), cut(1000)},
    {"program headers of another size than the class's",
     with_field(whole.substr(0, 300), 42, 40, 2), std::nullopt},
    {"more program headers than a program has",
     [] {
         elf::Linked l = dynamic_program();
         l.program_count = 257;
         return elf::linked(l).substr(0, 300);
     }(),
     std::nullopt},
    {"no program headers", elf::header(elf::arm), std::nullopt},
    {"an ELF of no known class", with_field(whole.substr(0, 300), 4, 3, 1), std::nullopt},
    {"a script", "#!/bin/sh\necho hi\n", std::nullopt},
    {"an empty file", "", std::nullopt},
};

class CutShort : public testing::TestWithParam<CutCase> {};

TEST_P(CutShort, IsToldByTheSizeAndWhatTheHeadersNeed)
{
    const CutCase &c = GetParam();
    int file = file_holding(c.file);
    file_extent extent{};
    bool is_cut = file_is_cut_short(file, extent);
    EXPECT_EQ(is_cut, c.fact.has_value());
    if (is_cut && c.fact) {
        char fact[CUT_SHORT_FACT_SIZE + 1];
        std::memset(fact, '#', sizeof fact);
        cut_short_fact(extent, fact);
        EXPECT_EQ(std::string(fact), *c.fact);
        EXPECT_EQ(fact[CUT_SHORT_FACT_SIZE], '#') << "written past the buffer";
    }
    close(file);
}

INSTANTIATE_TEST_SUITE_P(Files, CutShort, testing::ValuesIn(cut_cases));

TEST(CutShortFact, FitsTheLargestSizes)
{
    char fact[CUT_SHORT_FACT_SIZE + 1];
    std::memset(fact, '#', sizeof fact);
    cut_short_fact({0x7fffffff, 0x7fffffff}, fact);
    EXPECT_EQ(std::string(fact), cut_of(0x7fffffff, 0x7fffffff));
    EXPECT_EQ(fact[CUT_SHORT_FACT_SIZE], '#') << "written past the buffer";
}

// By its path, as the launcher reads a program after a failed start or an
// end by a signal: only a regular file is read, and nothing is written for a
// file that is whole or is none.
TEST(CutShortFactOf, ReadsOnlyARegularFileAndSaysNothingOfAWholeOne)
{
    std::string root = make_temporary_directory("cut");
    std::ofstream(root + "/cut", std::ios::binary) << whole.substr(0, 44);
    std::ofstream(root + "/whole", std::ios::binary) << whole;
    ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0644), 0);
    char fact[CUT_SHORT_FACT_SIZE];
    EXPECT_TRUE(cut_short_fact_of((root + "/cut").c_str(), fact));
    EXPECT_EQ(std::string(fact), cut(44));
    for (const std::string &path : {root + "/whole", root + "/fifo", root, root + "/nothing"}) {
        std::memset(fact, '#', sizeof fact);
        EXPECT_FALSE(cut_short_fact_of(path.c_str(), fact)) << path;
        EXPECT_EQ(fact[0], '#') << path << ": written without a fact";
    }
    fs::remove_all(root);
}

TEST(CutShortOfAFileThatCannotBeRead, IsNothing)
{
    std::string root = make_temporary_directory("cut");
    std::string path = root + "/cut";
    std::ofstream(path, std::ios::binary) << whole.substr(0, 44);
    // Open for writing only: every read of it fails.
    int file = open(path.c_str(), O_WRONLY);
    file_extent extent{};
    bool cut = file >= 0 && file_is_cut_short(file, extent);
    if (file >= 0)
        close(file);
    fs::remove_all(root);
    EXPECT_GE(file, 0) << "the file could not be opened";
    EXPECT_FALSE(cut);
}

} // namespace
