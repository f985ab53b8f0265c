// The ARM architecture a program is built for, read from its build attributes,
// the processor's, read from the kernel's machine name, and the fact that
// compares them, as tables of cases.
#include "architecture.h"
#include "elf_headers.h"
#include "memory_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The bytes of a string literal, zero bytes and all, less its closing zero.
template <size_t size> std::string text(const char (&bytes)[size])
{
    // The explicit size keeps zero bytes inside the text: "aeabi\0" is an array of 7 with the
    // compiler's own zero, and gives 6 bytes. Built from a pointer, the string would stop at the
    // first zero.
    return std::string(bytes, size - 1);
}

// The file attributes GCC writes, after Tag_CPU_name and Tag_CPU_arch.
const std::string gcc_attributes = "\x08\x01\x09\x01\x12\x04\x14\x01\x15\x01\x17\x03\x18\x01"
                                   "\x19\x01\x1a\x02\x1e\x06";
// Tag 5 with the text "4T", then tag 6 with the value 2. The literal is split after "\x05" because
// a hex escape takes every hex digit that follows, and the "4" would join it.
const std::string armv4t = text("\x05"
                                "4T\0\x06\x02") +
                           gcc_attributes;
// Split like armv4t, since "5" is a hex digit too. Tag 6 holds 4 here, the number that the cases
// below expect for ARMv5TE.
const std::string armv5te = text("\x05"
                                 "5TE\0\x06\x04") +
                            gcc_attributes;
// Tag 6 holds 10, not 7: the values number the architectures in a list and are not their version
// numbers. Tag 7 holds 0x41, the letter "A", and tag 34 comes after the shared attributes.
const std::string armv7 = text("\x05"
                               "7-A\0\x06\x0a\x07\x41") +
                          gcc_attributes + "\x22\x01";

// An ARM program whose only section is `attributes`.
std::string with_section(const std::string &attributes)
{
    return elf::arm_program({.sections = {{elf::arm_attributes_type, attributes}}});
}

// An ARM program whose file attributes are `attributes`.
std::string built_with(const std::string &file_attributes)
{
    // The wrapping adds 16 bytes: the format (1), the part's length (4), "aeabi" with its zero
    // (6), the file tag (1) and its size (4). So the case of 512 bytes fills its text with 512 -
    // 20 letters: the other 4 bytes are tag 5, the text's zero, and tag 6 with its value.
    return with_section(elf::attributes(file_attributes));
}

std::vector<elf::Section> other_sections(size_t count)
{
    // Sections of type 1, which is not the attributes' type, so a search has to pass over each of
    // them.
    return std::vector<elf::Section>(count, elf::Section{1, "code"});
}

std::string after_sections(size_t count)
{
    // The attributes come last, so `count` decides which header describes them: 255 puts them in
    // the 256th, which is still expected to be read, and 256 in the 257th, which is expected to be
    // left unread.
    elf::ArmProgram p{.sections = other_sections(count)};
    p.sections.push_back({elf::arm_attributes_type, elf::attributes(armv5te)});
    return elf::arm_program(p);
}

// A vendor's part of the attributes as the bytes between the format and the next part.
std::string part(const std::string &vendor_and_contents)
{
    // The length counts its own four bytes: "aeabi" without its zero is 5 bytes, and its part says
    // 9. A length below 4 could not even cover itself, which is what the case with a length of 3
    // tries.
    return elf::bytes_of(4 + vendor_and_contents.size(), 4, false) + vendor_and_contents;
}

// The name with its closing zero, 6 bytes. The string is built at run time, so it has to stand
// above the tables that use it: objects in one source file are initialized in the order they are
// defined.
const std::string aeabi = text("aeabi\0");

struct ProgramCase {
    const char *what;
    std::string file;
    // The value of Tag_CPU_arch as the file holds it, even one that has no name, such as 127;
    // NO_ARCHITECTURE where none can be read.
    int architecture;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of ProgramCase.
// A failed case is then shown by its description and not by the bytes of its file.
void PrintTo(const ProgramCase &c, std::ostream *os)
{
    *os << c.what;
}

// Most rows change one thing in a file that otherwise reads as 4. Where a row has a text to pass
// over, the bytes 06 0a are hidden in it: a reader that took the tag's value for a number would go
// wrong there and could find 10, while the right answer, 4, follows the text's zero. Numbers hold
// seven bits a byte, so 84 01 is 4 + (1 << 7) = 132. One of five bytes is refused even when its
// value is small, as 84 80 80 80 00 is.
const ProgramCase program_cases[] = {
    {"ARMv4T, as GCC writes it", built_with(armv4t), 2},
    {"ARMv5TE, as GCC writes it", built_with(armv5te), 4},
    {"ARMv7, as GCC writes it", built_with(armv7), 10},
    {"big-endian",
     elf::arm_program(
         {.sections = {{elf::arm_attributes_type, elf::attributes(armv5te, true)}}, .big = true}),
     4},
    {"among other sections",
     elf::arm_program({.sections = {{1, "code"},
                                    {elf::arm_attributes_type, elf::attributes(armv5te)},
                                    {3, text("\0.text\0")}}}),
     4},
    {"no attributes section", elf::arm_program({.sections = {{1, "code"}}}), NO_ARCHITECTURE},
    {"no sections at all", elf::arm_program({}), NO_ARCHITECTURE},
    {"another machine",
     elf::arm_program(
         {.sections = {{elf::arm_attributes_type, elf::attributes(armv5te)}}, .machine = elf::x86}),
     NO_ARCHITECTURE},
    {"a 64-bit file", elf::header(elf::arm, true) + elf::attributes(armv5te), NO_ARCHITECTURE},
    {"a script", "#!/bin/sh\n" + std::string(100, '\n'), NO_ARCHITECTURE},
    {"a header cut short", built_with(armv5te).substr(0, 40), NO_ARCHITECTURE},
    {"section headers of the wrong size",
     elf::arm_program({.sections = {{elf::arm_attributes_type, elf::attributes(armv5te)}},
                       .header_size_change = 4}),
     NO_ARCHITECTURE},
    {"the 256th section header", after_sections(255), 4},
    {"the 257th section header", after_sections(256), NO_ARCHITECTURE},
    {"section headers past the end",
     elf::arm_program({.sections = {{elf::arm_attributes_type, elf::attributes(armv5te)}},
                       .headers_offset = 100000}),
     NO_ARCHITECTURE},
    {"section headers at 2 GiB",
     elf::arm_program({.sections = {{elf::arm_attributes_type, elf::attributes(armv5te)}},
                       .headers_offset = 0x80000000}),
     NO_ARCHITECTURE},
    {"the section at 2 GiB",
     elf::arm_program(
         {.sections = {{elf::arm_attributes_type, elf::attributes(armv5te), 0x80000000}}}),
     NO_ARCHITECTURE},
    {"the section cut short by the end of the file",
     elf::arm_program({.sections = {{elf::arm_attributes_type, elf::attributes(armv5te), 0,
                                     elf::attributes(armv5te).size() + 100}}}),
     NO_ARCHITECTURE},
    {"a section of 512 bytes",
     built_with(std::string("\x05", 1) + std::string(512 - 20, 'n') + '\0' + "\x06\x04"), 4},
    {"a section of 513 bytes",
     built_with(std::string("\x05", 1) + std::string(513 - 20, 'n') + '\0' + "\x06\x04"),
     NO_ARCHITECTURE},
    {"an empty section", with_section(""), NO_ARCHITECTURE},
    {"another format", with_section("B" + elf::attributes(armv5te).substr(1)), NO_ARCHITECTURE},
    {"a vendor's part shorter than its length", with_section("A" + elf::bytes_of(3, 4, false)),
     NO_ARCHITECTURE},
    {"a vendor's part longer than the section",
     with_section("A" + elf::bytes_of(100, 4, false) + aeabi), NO_ARCHITECTURE},
    {"a vendor's name without its zero", with_section("A" + part("aeabi")), NO_ARCHITECTURE},
    {"another vendor first",
     with_section("A" + part(text("gnu\0\x01\x07\0\0\0\x06\x0a")) +
                  elf::attributes(armv5te).substr(1)),
     4},
    {"another vendor only", with_section("A" + part(text("gnu\0\x01\x07\0\0\0\x06\x0a"))),
     NO_ARCHITECTURE},
    {"a section's attributes first",
     with_section(
         "A" + part(aeabi + text("\x02\x09\0\0\0\x01\0\x06\x0a") + text("\x01\x07\0\0\0\x06\x04"))),
     4},
    {"the file's attributes longer than the vendor's part",
     with_section("A" + part(aeabi + text("\x01\x40\0\0\0\x06\x04"))), NO_ARCHITECTURE},
    {"the file's attributes shorter than their tag and size",
     with_section("A" + part(aeabi + text("\x01\x04\0\0\0\x06\x04"))), NO_ARCHITECTURE},
    // A size that leaves out the size's own last byte: taken as it stands, the
    // bytes from there would read as a part of tag 0, then the file's part.
    {"a section's attributes shorter than their tag and size",
     with_section("A" +
                  part(aeabi + text("\x02\x04\0\0\0\x05\0\0\0") + text("\x01\x07\0\0\0\x06\x04"))),
     NO_ARCHITECTURE},
    // Taken as it stands, it would be read again and again.
    {"a section's attributes of size 0",
     with_section("A" + part(aeabi + text("\x02\0\0\0\0") + text("\x01\x07\0\0\0\x06\x04"))),
     NO_ARCHITECTURE},
    {"no Tag_CPU_arch", built_with(gcc_attributes), NO_ARCHITECTURE},
    {"Tag_CPU_arch after its place", built_with(gcc_attributes + "\x06\x03"), 3},
    {"Tag_CPU_raw_name, a text", built_with(text("\x04x\x06\x0a\0\x06\x04")), 4},
    {"Tag_CPU_name, a text", built_with(text("\x05x\x06\x0a\0\x06\x04")), 4},
    {"Tag_compatibility, a number and a text", built_with(text("\x20\x01\x06\x0a\0\x06\x04")), 4},
    {"Tag_conformance, a text", built_with(text("\x43x\x06\x0a\0\x06\x04")), 4},
    {"an odd tag past 32, a text", built_with(text("\x41x\x06\x0a\0\x06\x04")), 4},
    {"an even tag past 32, a number", built_with(text("\x22\x01\x06\x04")), 4},
    {"a tag of two bytes", built_with(text("\x86\x00\x04")), 4},
    {"a value of two bytes", built_with(text("\x06\x84\x00")), 4},
    // Seven bits a byte, the lowest first.
    {"a value of two bytes with a high group", built_with(text("\x06\x84\x01")), 132},
    {"a value of three bytes", built_with(text("\x06\x81\x82\x03")), 1 + (2 << 7) + (3 << 14)},
    {"a value of four bytes, every bit set", built_with(text("\x06\xff\xff\xff\x7f")),
     (1 << 28) - 1},
    {"a tag of four bytes", built_with(text("\x86\x80\x80\x00\x04")), 4},
    {"a tag of five bytes", built_with(text("\x86\x80\x80\x80\x00\x04")), NO_ARCHITECTURE},
    {"a value of five bytes", built_with(text("\x06\x84\x80\x80\x80\x00")), NO_ARCHITECTURE},
    {"a value cut short", built_with(text("\x06\x84")), NO_ARCHITECTURE},
    {"a tag without its value", built_with(text("\x06")), NO_ARCHITECTURE},
    {"a text without its zero",
     built_with(text("\x05"
                     "ARM")),
     NO_ARCHITECTURE},
    {"an architecture without a name", built_with(text("\x06\x7f")), 127},
};

class ProgramArchitecture : public testing::TestWithParam<ProgramCase> {};

// Runs once for each row of program_cases, each run with a file of its own.
TEST_P(ProgramArchitecture, IsTagCpuArchOrNone)
{
    int file = file_holding(GetParam().file);
    // EXPECT and not ASSERT, so that a wrong answer does not leave the test before the descriptor
    // is closed.
    EXPECT_EQ(program_architecture(file), GetParam().architecture);
    close(file);
}

// Gives the cases to the test above, which has none to run without it. The runs are numbered by
// their place in the table, so a row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Files, ProgramArchitecture, testing::ValuesIn(program_cases));

TEST(ArchitectureName, IsTheArmAbisNameOrNone)
{
    EXPECT_STREQ(architecture_name(1), "v4");
    EXPECT_STREQ(architecture_name(2), "v4T");
    EXPECT_STREQ(architecture_name(4), "v5TE");
    EXPECT_STREQ(architecture_name(22), "v9-A");
    // 0 and 23 lie just outside the named values, 1 to 22, that the checks above take from both
    // ends. A value without a name gives a null pointer, so a caller has to test the result before
    // it prints it.
    for (int unnamed : {-1, 0, 23, 127})
        EXPECT_EQ(architecture_name(unnamed), nullptr) << unnamed;
}

TEST(ArchitectureFactFor, ComparesTwoNamedArchitectures)
{
    // A fact is due only where both numbers have names and the program's is the higher: 4 on 2
    // gives one, 2 on 2 and 2 on 4 give none. 23 and 0 have no name, and so give none, though 23
    // is above 2 and 4 above 0.
    const struct {
        int built_for, processor;
        std::string fact;
    } cases[] = {
        {4, 2, "it is built for ARMv5TE, and this processor is ARMv4T"},
        {10, 4, "it is built for ARMv7, and this processor is ARMv5TE"},
        {22, 1, "it is built for ARMv9-A, and this processor is ARMv4"},
        {2, 2, ""},
        {2, 4, ""},
        {23, 2, ""},
        {4, 0, ""},
        {NO_ARCHITECTURE, 2, ""},
    };
    for (const auto &c : cases) {
        // One byte more than the function may use, to show a write past the end.
        char fact[FACT_SIZE + 1];
        // Filled beforehand, so that an empty fact has to be written as one: where the function
        // gives false, the text must still compare equal to "".
        std::memset(fact, '#', sizeof fact);
        EXPECT_EQ(architecture_fact_for(c.built_for, c.processor, fact), !c.fact.empty());
        EXPECT_EQ(std::string(fact), c.fact) << c.built_for << " on " << c.processor;
        EXPECT_EQ(fact[FACT_SIZE], '#') << "written past the buffer";
    }
}

TEST(ProcessorArchitecture, IsTheArchitectureTheKernelNames)
{
    const struct {
        const char *machine;
        // In the numbering of Tag_CPU_arch, so that it can be compared with a program's: "armv7l"
        // is 10 and "armv8l" is 14.
        int architecture;
    } cases[] = {
        {"armv4l", 1}, // ARMv4 or, on Linux 2.4 and for the ARM740T, ARMv4T
        {"armv4tl", 2},
        {"armv5tl", 3},
        {"armv5tel", 4},
        {"armv5tejl", 5},
        {"armv6l", 6},
        {"armv7l", 10},
        {"armv7b", 10},
        {"armv8l", 14},
        {"armv4tb", 2},
        {"armv4t", NO_ARCHITECTURE},
        {"armv4tx", NO_ARCHITECTURE},
        {"armv4tll", NO_ARCHITECTURE},
        {"armv3l", NO_ARCHITECTURE},
        {"armv7ml", NO_ARCHITECTURE},
        {"armvl", NO_ARCHITECTURE},
        {"arml", NO_ARCHITECTURE},
        {"arm", NO_ARCHITECTURE},
        {"ARMV4TL", NO_ARCHITECTURE},
        {"x86_64", NO_ARCHITECTURE},
        {"aarch64", NO_ARCHITECTURE},
        {"", NO_ARCHITECTURE},
    };
    // The names taken end in one "l" or "b" for the byte order: "armv4tl" and "armv4tb" both give
    // 2, while "armv4t", "armv4tx" and "armv4tll" give none. Case counts too, as "ARMV4TL" shows.
    for (const auto &c : cases)
        EXPECT_EQ(processor_architecture(c.machine), c.architecture) << c.machine;
}

// uname's release of a kernel that takes only the old ABI's system calls:
// every one before 2.6.16, Linux 2.4's own texts among them.
TEST(TakesOnlyOldAbi, IsEveryReleaseBefore2616)
{
    const struct {
        const char *release;
        bool old_only;
    } cases[] = {
        {"2.4.20", true},     {"2.4.26-gp2x", true},     {"2.4.18-rmk7-pxa1", true},
        {"2.4.27-mx1", true}, {"2.2.19", true},          {"2.0.38", true},
        {"1.2.13", true},     {"2.5.75", true},          {"2.6.15", true},
        {"2.6.9-rc1", true},  {"2.6.15.7", true},        {"2.6.16", false},
        {"2.6.16.62", false}, {"2.6.39", false},         {"2.6.150", false},
        {"3.2.0", false},     {"6.1.0-13-armmp", false}, {"10.4.0", false},
        {"2.4", false},       {"2.4.", false},           {"2.4.x", false},
        {"2..4.20", false},   {"2.4.2000", false},       {"0002.4.20", false},
        {"v2.4.20", false},   {" 2.4.20", false},        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(takes_only_old_abi(c.release), c.old_only) << c.release;
}

// The top byte of the header's flags is the EABI version, here 5 and 4. The lower bits, such as
// 0x200, do not count towards it.
const uint32_t eabi5 = 0x05000000, eabi4_soft_float = 0x04000200;

TEST(ProgramAbi, IsWhatTheHeadersFlagsSay)
{
    // A top byte of zero means the old ABI whatever the lower bits are, as 0x00ffffff shows, and
    // any other means EABI, known version or not. The flags are bytes 36 to 39 of a 32-bit header
    // of 52 bytes: a file cut at 38 loses half of them, and one cut at 51 has them whole but is
    // still unknown, because the header is not. No section is needed, so a bare header is enough.
    const struct {
        const char *what;
        std::string file;
        arm_abi abi;
    } cases[] = {
        {"EABI 5", elf::arm_program({.flags = eabi5 | 0x200}), ABI_EABI},
        {"EABI 4", elf::arm_program({.flags = eabi4_soft_float}), ABI_EABI},
        {"EABI 5, big-endian", elf::arm_program({.big = true, .flags = eabi5}), ABI_EABI},
        {"an unknown EABI version", elf::arm_program({.flags = 0xff000000}), ABI_EABI},
        {"the old ABI", elf::arm_program({}), ABI_OLD},
        {"the old ABI, soft float", elf::arm_program({.flags = 0x200}), ABI_OLD},
        {"the old ABI's flags below the top byte", elf::arm_program({.flags = 0x00ffffff}),
         ABI_OLD},
        {"another machine", elf::arm_program({.machine = elf::x86, .flags = eabi5}), ABI_UNKNOWN},
        {"a 64-bit file", elf::header(elf::aarch64, true), ABI_UNKNOWN},
        {"cut short before its flags", elf::arm_program({.flags = eabi5}).substr(0, 38),
         ABI_UNKNOWN},
        {"cut short within its header", elf::arm_program({.flags = eabi5}).substr(0, 51),
         ABI_UNKNOWN},
        {"the old ABI, as GCC's apcs-gnu builds it",
         elf::flagged(built_with(armv4t), elf::old_abi_soft_float), ABI_OLD},
        {"EABI 5, hard float", elf::flagged(built_with(armv7), elf::eabi5_hard_float), ABI_EABI},
        {"EABI 5 on a bare header", elf::flagged(elf::header(elf::arm), elf::eabi5_soft_float),
         ABI_EABI},
        {"a 64-bit file of ARM's 32-bit machine",
         elf::flagged(elf::header(elf::arm, true), elf::eabi5_soft_float), ABI_UNKNOWN},
        {"a script", "#!/bin/sh\n" + std::string(60, '\n'), ABI_UNKNOWN},
        {"an empty file", "", ABI_UNKNOWN},
    };
    for (const auto &c : cases) {
        int file = file_holding(c.file);
        EXPECT_EQ(program_abi(file), c.abi) << c.what;
        close(file);
    }
}

// Only an illegal instruction may owe itself to the program's architecture: a
// program for a newer one that ends otherwise gets the plain line.
TEST(EndedByIllegalInstruction, IsTheEndBySignal4Alone)
{
    // Statuses as waitpid gives them. The low seven bits hold the signal that ended the process: 4
    // for SIGILL, with or without the core flag 0x80. An exit leaves them 0 and puts its number in
    // the next byte, so exit status 132 is 0x8400. A stop sets them to 0x7f and puts its signal
    // there, 0x47f for SIGILL.
    const struct {
        const char *what;
        int status;
        bool illegal;
    } cases[] = {
        {"signal 4", SIGILL, true},
        {"signal 4, its core dumped", SIGILL | WCOREFLAG, true},
        {"a segmentation fault", SIGSEGV, false},
        {"a bus error", SIGBUS, false},
        {"a floating point exception", SIGFPE, false},
        {"a trap", SIGTRAP, false},
        {"an abort", SIGABRT, false},
        {"exit status 4", W_EXITCODE(4, 0), false},
        {"exit status 132, as a shell ends after its child's SIGILL", W_EXITCODE(128 + SIGILL, 0),
         false},
        {"stopped by signal 4", W_STOPCODE(SIGILL), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ended_by_illegal_instruction(c.status), c.illegal) << c.what;
}

struct FactCase {
    const char *machine;
    std::string file;
    std::string fact;
    // Rows that leave the release out get a kernel that is not limited to the old ABI, so they
    // test the architectures alone. The field has to stay last for them to be able to leave it
    // out.
    const char *release = "6.1.0";
};

// Leaves out the file, whose bytes would not be readable in a message.
void PrintTo(const FactCase &c, std::ostream *os)
{
    *os << c.machine << ", " << c.release << ", " << c.fact;
}

const std::string abi_fact = "it is an EABI program, and this kernel takes only the old ABI";

// An EABI program built with `file_attributes`.
std::string eabi_built_with(const std::string &file_attributes)
{
    // Differs from built_with in the flags alone, which make the program EABI where built_with's
    // file counts as old ABI. On "armv4l" with release 2.4.20, the same ARMv5TE attributes
    // therefore give abi_fact from here and the comparison of architectures from built_with.
    return elf::arm_program(
        {.sections = {{elf::arm_attributes_type, elf::attributes(file_attributes)}},
         .flags = eabi5 | 0x200});
}

// The processor "armv4l" reads as 1 but may be ARMv4T, which is 2, so a program of 2 gets no fact
// there and one of 3 does. 0x16 is 22, the highest value with a name, and 0x17 is 23, which has
// none and so gives no fact, although it is higher than the processor's. The last rows pair the
// same programs with kernels on both sides of 2.6.16, and with "2.4", which is too short to tell.
const FactCase fact_cases[] = {
    {"armv4tl", built_with(armv5te), "it is built for ARMv5TE, and this processor is ARMv4T"},
    {"armv5tejl", built_with(armv7), "it is built for ARMv7, and this processor is ARMv5TEJ"},
    {"armv8l", built_with(text("\x06\x16")),
     "it is built for ARMv9-A, and this processor is ARMv8-A"},
    // Linux 2.4 names the GP2X's ARM920T so: it may be ARMv4T.
    {"armv4l", built_with(armv5te),
     "it is built for ARMv5TE, and this processor is ARMv4 or ARMv4T"},
    {"armv4l", built_with(text("\x06\x15")),
     "it is built for ARMv8.1-M.mainline, and this processor is ARMv4 or ARMv4T"},
    {"armv4l", built_with(text("\x06\x03")),
     "it is built for ARMv5T, and this processor is ARMv4 or ARMv4T"},
    {"armv4l", built_with(armv4t), ""},
    {"armv4l", built_with(text("\x06\x01")), ""},
    {"armv4tl", built_with(armv4t), ""},
    {"armv5tel", built_with(armv4t), ""},
    {"armv4tl", built_with(text("\x06\x00")), ""},
    {"armv4tl", built_with(text("\x06\x17")), ""},
    {"armv4tl", elf::arm_program({}), ""},
    {"armv4tl", "#!/bin/sh\n", ""},
    {"x86_64", built_with(armv7), ""},
    {"armv4t", built_with(armv7), ""},
    // An EABI program on a kernel that takes only the old ABI: that alone is told.
    {"armv4l", eabi_built_with(armv5te), abi_fact, "2.4.26-gp2x"},
    {"armv4l", eabi_built_with(armv4t), abi_fact, "2.4.20"},
    {"armv4tl", eabi_built_with(armv4t), abi_fact, "2.6.15"},
    {"armv4l", elf::arm_program({.flags = eabi5}), abi_fact, "2.4.18-rmk7-pxa1"},
    {"armv4l", built_with(armv5te),
     "it is built for ARMv5TE, and this processor is ARMv4 or ARMv4T", "2.4.20"},
    {"armv4l", built_with(armv4t), "", "2.4.20"},
    {"armv4tl", eabi_built_with(armv5te), "it is built for ARMv5TE, and this processor is ARMv4T",
     "2.6.16"},
    {"armv4tl", eabi_built_with(armv4t), "", "6.1.0-13-armmp"},
    {"armv4tl", eabi_built_with(armv4t), "", "2.4"},
};

class ArchitectureFact : public testing::TestWithParam<FactCase> {};

TEST_P(ArchitectureFact, ComparesTheProgramWithTheProcessorAndTheKernel)
{
    const FactCase &c = GetParam();
    int file = file_holding(c.file);
    char fact[FACT_SIZE + 1];
    std::memset(fact, '#', sizeof fact);
    // The machine and the release come from the row and not from the host, so the cases give the
    // same results on any system. The result must be true exactly when a text is written.
    EXPECT_EQ(architecture_fact(c.machine, c.release, file, fact), !c.fact.empty());
    EXPECT_EQ(std::string(fact), c.fact);
    EXPECT_EQ(fact[FACT_SIZE], '#') << "written past the buffer";
    close(file);
}

INSTANTIATE_TEST_SUITE_P(Programs, ArchitectureFact, testing::ValuesIn(fact_cases));

// On a host that is no ARM system, even a program newer than any ARM
// processor gets no fact.
TEST(IllegalInstructionFact, IsNothingOnAnotherProcessor)
{
    utsname system{};
    ASSERT_EQ(uname(&system), 0);
    // Three letters are enough: "armv7l" matches and is skipped, while "aarch64" does not and runs
    // the test. The skip leaves the test before the file is made, so there is nothing to close.
    if (std::strncmp(system.machine, "arm", 3) == 0)
        GTEST_SKIP() << "this host is an ARM system";
    // 22, the highest value that has a name: on an ARM processor of an older architecture this
    // program would get a fact.
    int file = file_holding(built_with(text("\x06\x16")));
    // The function takes a path and the file is held as a descriptor, so Linux's link to that
    // descriptor serves as the path. It leads to the file only while the descriptor is open, so
    // the close has to come after the call.
    std::string link = "/proc/self/fd/" + std::to_string(file);
    char fact[FACT_SIZE];
    EXPECT_FALSE(illegal_instruction_fact(link.c_str(), fact));
    EXPECT_STREQ(fact, "");
    // The same file does give a fact when the machine is named as an ARM one, so the empty answer
    // above comes from the host's processor and not from a file that could not be read.
    ASSERT_TRUE(architecture_fact("armv4tl", "6.1.0", file, fact)) << "the file itself tells";
    close(file);
}

} // namespace
