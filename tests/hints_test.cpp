// The facts added to a failed start's reason, and the warning for a script
// with Windows line endings that starts anyway, as tables of cases.
#include "elf_headers.h"
#include "failure_reason_check.h"
#include "memory_file.h"
#include "start_failure.h"
#include "test_directories.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The expected texts are written out in full here, so a changed word in a hint fails the tests
// until it is changed here too.
const std::string mark_hint = "(the script starts with a byte-order mark; save it without one)";
const std::string no_script_hint = "(it has no #! line naming its interpreter)";
// Expected where #! is there but nothing except blanks follows it up to a newline, a zero byte or
// the end of the file. A file that does not begin with #! gets no_script_hint instead.
const std::string no_interpreter_hint = "(its #! line names no interpreter)";
// U+FEFF in UTF-8. With these three bytes in front, #! no longer stands at the start of the file,
// where the kernel looks for it.
const std::string byte_order_mark = "\xEF\xBB\xBF";

std::string program_for(const char *name)
{
    return std::string("(it is a program for ") + name + ")";
}

// The form for a file that ends inside its ELF header, where just the size found is told. A file
// cut after its header is expected to tell both sizes, "120 of" the whole, as a row of card_cases
// spells out.
std::string cut_short(size_t size)
{
    return "(the file is cut short: " + std::to_string(size) + " bytes; copy it again)";
}

// Returns the hint for an open file, which stays the caller's to close. The text is read up to its
// first zero byte, so an empty hint must still be written as a zero: the buffer holds none
// beforehand.
std::string exec_format_hint_of(int file)
{
    // One byte more than the hint may use. It is filled with '#', so a write one past HINT_SIZE
    // shows as a changed last byte.
    char hint[HINT_SIZE + 1];
    std::memset(hint, '#', sizeof hint);
    exec_format_hint(file, hint);
    EXPECT_EQ(hint[HINT_SIZE], '#') << "written past the buffer";
    return hint;
}

// One row of a hint table: the name shown on failure, the file's whole contents, and the exact
// hint expected, where an empty string means that no hint is given.
struct HintCase {
    const char *what;
    std::string file;
    std::string hint;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// HintCase. Without it a failing row would be printed as raw bytes of the struct.
void PrintTo(const HintCase &c, std::ostream *os)
{
    *os << c.what;
}

// The rows are written for a launcher built as an x86-64 program.
const HintCase exec_format_cases[] = {
    {"x86", elf::header(elf::x86), program_for("x86")},
    {"32-bit ARM", elf::header(elf::arm), program_for("32-bit ARM")},
    {"32-bit ARM, big-endian", elf::header(elf::arm, false, true), program_for("32-bit ARM")},
    {"AArch64", elf::header(elf::aarch64, true), program_for("AArch64")},
    {"MIPS", elf::header(elf::mips, false, true), program_for("MIPS")},
    {"64-bit MIPS", elf::header(elf::mips, true, true), program_for("64-bit MIPS")},
    {"PowerPC", elf::header(elf::powerpc, false, true), program_for("PowerPC")},
    {"64-bit PowerPC", elf::header(elf::powerpc64, true, true), program_for("64-bit PowerPC")},
    {"RISC-V", elf::header(elf::riscv), program_for("RISC-V")},
    {"64-bit RISC-V", elf::header(elf::riscv, true), program_for("64-bit RISC-V")},
    {"a machine without a name", elf::header(0x1234, true), program_for("another processor")},
    {"this machine, 32-bit", elf::header(elf::x86_64), "(it is a 32-bit program)"},
    {"this machine, big-endian", elf::header(elf::x86_64, true, true),
     "(it is a big-endian program)"},
    {"this machine, class and byte order", elf::header(elf::x86_64, true), ""},
    {"only the ELF header's first 20 bytes", elf::header(elf::arm).substr(0, 20), cut_short(20)},
    {"an ELF header cut at 40 bytes", elf::header(elf::arm).substr(0, 40), cut_short(40)},
    {"a 64-bit ELF header cut at 63 bytes", elf::header(elf::x86_64, true).substr(0, 63),
     cut_short(63)},
    {"a whole ELF header of another machine", elf::header(elf::arm), program_for("32-bit ARM")},
    {"an ELF header cut before the end of e_machine", elf::header(elf::arm).substr(0, 19), ""},
    {"only the ident", elf::header(elf::arm).substr(0, 16), ""},
    {"only part of the magic",
     "\x7f"
     "EL",
     ""},
    {"an ELF of no known class",
     "\x7f"
     "ELF\x03\x01" +
         std::string(30, '\x28'),
     ""},
    {"an ELF of no known byte order",
     "\x7f"
     "ELF\x01\x03" +
         std::string(30, '\x28'),
     ""},
    {"a script with a byte-order mark", byte_order_mark + "#!/bin/sh\necho hi\n", mark_hint},
    {"a byte-order mark and text", byte_order_mark + "echo hi\n", no_script_hint},
    {"a script", "#!/bin/sh\necho hi\n", ""},
    {"just #!", "#!", no_interpreter_hint},
    {"#! and a newline", "#!\necho hi\n", no_interpreter_hint},
    {"#! and blanks", "#! \t \necho hi\n", no_interpreter_hint},
    {"#! and a zero byte", std::string("#! \0/bin/sh\n", 12), no_interpreter_hint},
    {"#! and blanks to the end of the file", "#!   ", no_interpreter_hint},
    {"#! and blanks to the end of a full read", "#!" + std::string(254, ' ') + "/bin/sh\n", ""},
    {"#! and blanks to 255 bytes, then a newline", "#!" + std::string(253, ' ') + "\n",
     no_interpreter_hint},
    {"#! and a carriage return", "#!\r\n", ""},
    {"text", "echo hi\n", no_script_hint},
    {"a blank before #!", " #!/bin/sh\n", no_script_hint},
    {"an empty file", "", no_script_hint},
};

// Holds no state; it gives the parameterized tests their suite name and the type of their rows.
class ExecFormatHint : public testing::TestWithParam<HintCase> {};

// Several rows sit on a limit. The machine field ends at byte 20 of an ELF header, so 19 bytes
// give no hint and 20 give "cut short: 20 bytes". For #! lines the limit is 256 bytes: "#!", 253
// blanks and a newline fill it exactly and name no interpreter, while "#!" and 254 blanks fill it
// with no end of line seen, so nothing is claimed.
TEST_P(ExecFormatHint, NamesWhatTheFileIsOrNothing)
{
#if !defined(__x86_64__) || !defined(__LP64__)
    // exec_format_hint measures a file against the launcher's own build, so the row for a 64-bit
    // x86-64 header expects no hint just there. __LP64__ is asked for as well, because an x86-64
    // build with 32-bit pointers is a 32-bit program.
    GTEST_SKIP() << "the rows are written for an x86-64 build";
#endif
    int file = file_holding(GetParam().file);
    EXPECT_EQ(exec_format_hint_of(file), GetParam().hint);
    close(file);
}

// The tests are numbered by the row's place in the table, from 0, so a row put in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Files, ExecFormatHint, testing::ValuesIn(exec_format_cases));

// The same files for a launcher built for 32-bit little-endian ARM, as the
// card's is, whatever this host is.
const elf_kind card_kind = {elf::arm, 1, 1};

// Turns the view of the first table round: the 32-bit ARM header now gets no hint and the x86-64
// one is named. The rows for scripts and text keep their hints, since those do not depend on the
// processor.
const HintCase card_cases[] = {
    {"32-bit ARM", elf::header(elf::arm), ""},
    {"x86-64", elf::header(elf::x86_64, true), program_for("x86-64")},
    {"x86", elf::header(elf::x86), program_for("x86")},
    {"64-bit MIPS", elf::header(elf::mips, true, true), program_for("64-bit MIPS")},
    {"a machine without a name", elf::header(0x1234), program_for("another processor")},
    {"ARM, 64-bit", elf::header(elf::arm, true), "(it is a 64-bit program)"},
    {"ARM, big-endian", elf::header(elf::arm, false, true), "(it is a big-endian program)"},
    {"an ELF header cut before the end of e_machine", elf::header(elf::x86_64).substr(0, 19), ""},
    {"32-bit ARM cut short", elf::header(elf::arm).substr(0, 40), cut_short(40)},
    {"x86-64 cut short", elf::header(elf::x86_64, true).substr(0, 20), cut_short(20)},
    {"32-bit ARM cut short in its segments", elf::linked({}).substr(0, 120),
     "(the file is cut short: 120 of " + std::to_string(elf::linked({}).size()) +
         " bytes; copy it again)"},
    {"a script with a byte-order mark", byte_order_mark + "#!/bin/sh\n", mark_hint},
    {"text", "echo hi\n", no_script_hint},
    {"a script", "#!/bin/sh\n", ""},
    {"a bare #!", "#!\n", no_interpreter_hint},
};

class ExecFormatHintForTheCard : public testing::TestWithParam<HintCase> {};

// Needs no skip on other hosts, because the kind to compare with is passed in and not taken from
// the build.
TEST_P(ExecFormatHintForTheCard, NamesWhatTheFileIsOrNothing)
{
    int file = file_holding(GetParam().file);
    // The same guard byte as in exec_format_hint_of, repeated here because that helper calls the
    // function that takes no kind.
    char hint[HINT_SIZE + 1];
    std::memset(hint, '#', sizeof hint);
    exec_format_hint_for(file, card_kind, hint);
    EXPECT_EQ(std::string(hint), GetParam().hint);
    EXPECT_EQ(hint[HINT_SIZE], '#') << "written past the buffer";
    close(file);
}

INSTANTIATE_TEST_SUITE_P(Files, ExecFormatHintForTheCard, testing::ValuesIn(card_cases));

// With machine 0 the launcher does not know its own processor, so it cannot say that a file is for
// another one. Even a whole and valid header must then give an empty hint.
TEST(ExecFormatHintForAnUnknownMachine, NamesNoElfFile)
{
    int file = file_holding(elf::header(elf::x86_64, true));
    char hint[HINT_SIZE];
    exec_format_hint_for(file, elf_kind{0, 1, 1}, hint);
    EXPECT_STREQ(hint, "");
    close(file);
}

// Checks the bare name, without the "(it is a program for ...)" around it. The flag `wide` matters
// where one machine number serves both sizes: MIPS is "MIPS" when false and "64-bit MIPS" when
// true.
TEST(NameMachine, IsTheHintsName)
{
    const struct {
        unsigned long machine;
        bool wide;
        const char *name;
    } cases[] = {
        {elf::arm, false, "32-bit ARM"},     {elf::x86_64, true, "x86-64"},
        {elf::mips, true, "64-bit MIPS"},    {elf::mips, false, "MIPS"},
        {elf::riscv, true, "64-bit RISC-V"}, {elf::powerpc64, true, "64-bit PowerPC"},
        {0x1234, true, "another processor"},
    };
    for (const auto &c : cases) {
        // MACHINE_NAME_SIZE is the room the function may use, its ending zero included; the extra
        // byte is the guard.
        char name[MACHINE_NAME_SIZE + 1];
        std::memset(name, '#', sizeof name);
        name_machine(c.machine, c.wide, name);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(name[MACHINE_NAME_SIZE], '#') << "written past the buffer";
    }
}

TEST(ExecFormatHintOfAFileThatCannotBeRead, IsNothing)
{
    std::string directory = make_temporary_directory("hint");
    std::string path = directory + "/text";
    std::ofstream(path) << "echo hi\n";
    // Open for writing only: every read of it fails.
    int file = open(path.c_str(), O_WRONLY);
    // A failed open yields a text that cannot equal the empty hint, so the test fails at its end
    // instead of passing without having read anything.
    std::string hint = file >= 0 ? exec_format_hint_of(file) : "the file could not be opened";
    if (file >= 0)
        close(file);
    // The directory goes before the result is judged; the hint is already a string of its own and
    // needs the file no more.
    fs::remove_all(directory);
    EXPECT_EQ(hint, "");
}

// The launcher's user, with the groups it has besides its own.
launcher_user user_of(uid_t user, gid_t group, std::vector<gid_t> groups)
{
    // Starts with all fields zero, so the entries of `groups` past group_count are defined. The
    // array has a fixed size and the copy does not check it: a row may list no more groups than it
    // holds. The rows here list two at most.
    launcher_user u{};
    u.user = user;
    u.group = group;
    u.group_count = int(groups.size());
    std::copy(groups.begin(), groups.end(), u.groups);
    return u;
}

// A user whose supplementary groups could not be learned, marked by a count of -1. That differs
// from a count of 0, which says that there are none.
launcher_user without_groups(uid_t user, gid_t group)
{
    launcher_user u = user_of(user, group, {});
    u.group_count = -1;
    return u;
}

// One row for the permission check. `mode` holds the permission bits alone, and `lacks` is true
// where the user surely may not execute the file.
struct PermissionCase {
    const char *what;
    mode_t mode;
    uid_t owner;
    gid_t group;
    launcher_user user;
    bool lacks;
};

void PrintTo(const PermissionCase &c, std::ostream *os)
{
    *os << c.what;
}

// One set of bits decides, and the others do not make up for it: with 0655 the owner is refused
// though group and others may execute. Root needs any one execute bit, so 0601 is enough and 0644
// is not. Where the groups are unknown, 0770 with group 2000 is not called lacking for a user of
// group 3000, who might be in 2000 as well; a user whose own group is 2000 is judged by the
// group's bit.
const PermissionCase permission_cases[] = {
    {"root, no execute bit", 0644, 1000, 1000, user_of(0, 0, {}), true},
    {"root, the others' execute bit", 0601, 1000, 1000, user_of(0, 0, {}), false},
    {"root, the owner's execute bit", 0700, 1000, 1000, user_of(0, 0, {}), false},
    {"the owner without the owner's bit", 0655, 1000, 1000, user_of(1000, 1000, {}), true},
    {"the owner with it", 0700, 1000, 2000, user_of(1000, 1000, {}), false},
    {"the file's group without the group's bit", 0705, 1000, 2000, user_of(1001, 2000, {}), true},
    {"the file's group with it", 0610, 1000, 2000, user_of(1001, 2000, {}), false},
    {"a supplementary group without the group's bit", 0705, 1000, 2000,
     user_of(1001, 3000, {4000, 2000}), true},
    {"a supplementary group with it", 0610, 1000, 2000, user_of(1001, 3000, {4000, 2000}), false},
    {"another user without the others' bit", 0770, 1000, 2000, user_of(1001, 3000, {4000}), true},
    {"another user with it", 0601, 1000, 2000, user_of(1001, 3000, {4000}), false},
    {"groups unknown, the file's group not the user's", 0770, 1000, 2000,
     without_groups(1001, 3000), false},
    {"groups unknown, the file's group the user's", 0705, 1000, 2000, without_groups(1001, 2000),
     true},
};

class ExecutePermission : public testing::TestWithParam<PermissionCase> {};

TEST_P(ExecutePermission, FollowsTheBitsThatApplyToTheUser)
{
    const PermissionCase &c = GetParam();
    // The file type is added here because the function takes a mode as stat gives it, type and
    // permission bits together.
    EXPECT_EQ(lacks_execute_permission(S_IFREG | c.mode, c.owner, c.group, c.user), c.lacks);
}

INSTANTIATE_TEST_SUITE_P(Modes, ExecutePermission, testing::ValuesIn(permission_cases));

// Works on real files, since the reason depends on what the system tells about a path. Each test
// has a directory of its own, removed afterwards even when an expectation failed.
class HintedReason : public testing::Test {
protected:
    void SetUp() override { root = make_temporary_directory("hinted"); }
    void TearDown() override { fs::remove_all(root); }
    // Creates or overwrites a file below `root` and returns its path. The unnamed stream is closed
    // at the end of its statement, so the bytes are on file before the caller goes on. The mode is
    // set in a separate step because the one given at creation would depend on the umask.
    std::string file(const std::string &name, const std::string &bytes, fs::perms mode)
    {
        std::string path = root + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        fs::permissions(path, mode);
        return path;
    }
    std::string reason(const std::string &path, int error)
    {
        return checked_failure_reason(path, error);
    }
    std::string root;
};

const fs::perms read_write = fs::perms::owner_read | fs::perms::owner_write;
// Mode 0711: group and others may execute the file but not read it.
const fs::perms all_may_execute =
    read_write | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// The error picks what is looked at: EACCES leads to the file's type and mode, ENOEXEC to its
// contents. The hint follows the system's text after one blank.
TEST_F(HintedReason, FollowsTheSystemsTextForAFileThatTellsWhy)
{
    EXPECT_EQ(reason(root, EACCES), "Permission denied (it is a directory)");
    // Mode 0600 has no execute bit at all, so this holds for root too and does not depend on who
    // runs the tests.
    EXPECT_EQ(reason(file("plain", "echo hi\n", read_write), EACCES),
              "Permission denied (it is not marked executable)");
    EXPECT_EQ(reason(file("text", "echo hi\n", all_may_execute), ENOEXEC),
              "Exec format error " + no_script_hint);
    EXPECT_EQ(reason(file("marked", byte_order_mark + "#!/bin/sh\n", all_may_execute), ENOEXEC),
              "Exec format error " + mark_hint);
#if defined(__x86_64__) && defined(__LP64__)
    // On an ARM build this header could be the launcher's own kind and get no hint, hence the
    // condition around it.
    EXPECT_EQ(reason(file("arm", elf::header(elf::arm), all_may_execute), ENOEXEC),
              "Exec format error " + program_for("32-bit ARM"));
#endif
}

// Where neither the file nor its mode tells more, or the error is not one
// that they explain.
TEST_F(HintedReason, IsTheSystemsTextWhereNothingIsKnown)
{
    // No process ever opens this FIFO for writing, so a plain blocking open of it for reading
    // would hang the test. ASSERT stops here on failure, because rows below rely on it being a
    // FIFO.
    ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0755), 0);
    // The whole table is built before the loop starts, so a row may use a file that another one
    // creates: the path through a file needs "marked" to exist.
    const struct {
        const char *what;
        std::string path;
        int error;
    } cases[] = {
        {"the file itself missing", root + "/nothing", ENOENT},
        {"an interpreter that exists", file("shell", "#!/bin/sh\n", read_write), ENOENT},
        {"an interpreter in a missing file but another error",
         file("lost", "#!/nowhere/sh\n", read_write), ENOEXEC},
        // A path through a device, which is no directory: a path through a file
        // of the test's would hold its directory's, which may hold a blank (the
        // caller's TMPDIR), and a blank ends the #! line's interpreter.
        {"an interpreter that stat cannot look at", file("through", "#!/dev/null/sh\n", read_write),
         ENOENT},
        {"a file that asks for nothing", file("asks", "plain text\n", read_write), ENOENT},
        {"exec format",
         file("magic",
              "\x7f"
              "ELF",
              read_write),
         ENOEXEC},
        {"too long", file("short", "x", read_write), E2BIG},
        // As on a file system mounted noexec.
        {"a file marked executable", file("marked", "echo hi\n", all_may_execute), EACCES},
        {"a missing file", root + "/nothing", EACCES},
        {"a FIFO refused", root + "/fifo", EACCES},
        {"a path through a file", root + "/marked/program", EACCES},
        {"a script", file("script", "#!/bin/sh\n", all_may_execute), ENOEXEC},
        {"a cut ELF header", file("cut", elf::header(elf::arm).substr(0, 19), all_may_execute),
         ENOEXEC},
        {"a directory", root, ENOEXEC},
        {"a FIFO that nobody writes", root + "/fifo", ENOEXEC},
        {"a regular file whose reads fail", "/proc/self/mem", ENOEXEC},
        {"text, but another error", file("text", "echo hi\n", all_may_execute), E2BIG},
        {"a directory, but another error", root, ENOENT},
    };
    // Comparing with strerror alone shows that nothing is added, not even a trailing blank.
    for (const auto &c : cases)
        EXPECT_EQ(reason(c.path, c.error), std::strerror(c.error)) << c.what;
}

// What a packager may have meant by the name of a missing program, as
// launcher-check says it with the word it read after the name.
TEST(MissingProgramHint, IsTheAbsoluteNameOrTheNextWordQuoted)
{
    // Expected for a name that begins with a slash, whether or not another word follows: "/game"
    // with "other" still gets this text.
    const std::string absolute =
        "(the name in launcher.conf is a file of this directory, not a path)";
    // Builds the expected hint around a word already in its shown form, so the rows do the cutting
    // and escaping by hand.
    auto next = [](const std::string &word) {
        return "(launcher.conf's first word is the name; the next, \"" + word + "\", is not read)";
    };
    // The word is cut at 32 of its own bytes, before escaping: 40 letters show as 32, while 32
    // bytes of value 1 are all kept and show as 128 characters. A relative name with no next word
    // gets an empty hint.
    const struct {
        std::string name, next_word, hint;
    } cases[] = {
        {"/mnt/sd/game/game", "", absolute},
        {"/game", "other", absolute},
        {"my", "game", next("game")},
        {"my", std::string(40, 'x'), next(std::string(32, 'x'))},
        {"my", "\x1b[2J\x7f", next("\\x1b[2J\\x7f")},
        {"my", std::string(32, '\x01'), next([] {
             std::string shown;
             for (int i = 0; i < 32; ++i)
                 shown += "\\x01";
             return shown;
         }())},
        {"game", "", ""},
    };
    for (const auto &c : cases) {
        char hint[HINT_SIZE + 1];
        // The longest row, with 128 escaped characters, is the one that puts this guard to use.
        std::memset(hint, '#', sizeof hint);
        missing_program_hint(c.name.c_str(), c.next_word.c_str(), hint);
        EXPECT_EQ(std::string(hint), c.hint) << c.name << " " << c.next_word;
        EXPECT_EQ(hint[HINT_SIZE], '#') << "written past the buffer";
    }
}

// One row for the warning: the script's bytes, and its first line as the warning should quote it.
// No value means that no warning is expected, which is not the same as an empty line being shown.
struct WarningCase {
    const char *what;
    std::string first_bytes;
    std::optional<std::string> shown; // the first line as the warning shows it, if any
};

void PrintTo(const WarningCase &c, std::ostream *os)
{
    *os << c.what;
}

// "@" in a row's bytes stands for the fixture's directory, where "sh\r" exists.
const WarningCase warning_cases[] = {
    {"an interpreter with an argument", "#!/bin/sh -e\r\necho hi\r\n", R"(#!/bin/sh -e\r)"},
    {"env and the interpreter's name", "#!/usr/bin/env sh\r\n", R"(#!/usr/bin/env sh\r)"},
    {"two carriage returns", "#! /bin/sh -e\r\r\n", R"(#! /bin/sh -e\r\r)"},
    {"a carriage return in the word and the argument", "#!/bin/sh\r -e\r\n", std::nullopt},
    {"an interpreter whose name with the carriage return exists", "#!@/sh\r\n", R"(#!@/sh\r)"},
    {"an interpreter whose name with the carriage return is missing", "#!/bin/sh\r\n",
     std::nullopt},
    {"the line at the end of the file", "#!/bin/sh -e\r", R"(#!/bin/sh -e\r)"},
    {"a zero byte after the carriage return", std::string("#!/bin/sh -e\r\0x\n", 16),
     R"(#!/bin/sh -e\r)"},
    {"a zero byte before the carriage return", std::string("#!/bin/sh -e\0\r\n", 15), std::nullopt},
    {"a carriage return inside the line", "#!/bin/sh -e\rx\n", std::nullopt},
    {"Unix line endings", "#!/bin/sh -e\necho hi\r\n", std::nullopt},
    {"not a script", "echo hi\r\n", std::nullopt},
    {"a byte-order mark before #!", byte_order_mark + "#!/bin/sh -e\r\n", std::nullopt},
    {"a line of 255 bytes and its newline", "#!/bin/sh -e " + std::string(241, 'x') + "\r\n",
     "#!/bin/sh -e " + std::string(241, 'x') + R"(\r)"},
    {"a line cut at 256 bytes", "#!/bin/sh -e " + std::string(242, 'x') + "\r\n", std::nullopt},
    {"a file of 256 bytes without a newline", "#!/bin/sh -e " + std::string(242, 'x') + "\r",
     std::nullopt},
    {"a file of 255 bytes without a newline", "#!/bin/sh -e " + std::string(241, 'x') + "\r",
     "#!/bin/sh -e " + std::string(241, 'x') + R"(\r)"},
    // Every byte below 0x20, and 0x7F, is shown escaped, so that the log keeps one
    // line for each message and no terminal meets its control bytes.
    {"a tab before the argument", "#!/bin/sh\t-e\r\n", R"(#!/bin/sh\t-e\r)"},
    {"an escape sequence", "#!/bin/sh -e \x1b[2J\x7f\x01\r\n", R"(#!/bin/sh -e \x1b[2J\x7f\x01\r)"},
    {"UTF-8 as it is", "#!/bin/sh -e caf\xc3\xa9\xff\r\n", "#!/bin/sh -e caf\xc3\xa9\xff\\r"},
};

// Used by TEST_P and TEST_F alike. The TEST_F tests have no row, so they must not call GetParam.
class WindowsLineEndWarning : public testing::TestWithParam<WarningCase> {
protected:
    void SetUp() override
    {
        root = make_temporary_directory("warning");
        // The kernel takes the carriage return as part of the interpreter's name. With this empty
        // file, "#!@/sh" and a carriage return names something that exists, so a warning is due;
        // /bin/sh with one is missing, the script would not start, and no warning is expected.
        std::ofstream(root + "/sh\r") << "";
    }
    void TearDown() override { fs::remove_all(root); }
    // The warning for the file at `path`, its length checked.
    std::string warning_for(const std::string &path)
    {
        char text[WARNING_SIZE + 1];
        std::memset(text, '#', sizeof text);
        // Returns the length of the text, without its zero, or 0 for no warning.
        size_t length = windows_line_end_warning(path.c_str(), text);
        EXPECT_EQ(text[WARNING_SIZE], '#') << "written past the buffer";
        if (length == 0) {
            // Without a warning the buffer must be left alone, not even ended with a zero, so its
            // first byte is still the filling.
            EXPECT_EQ(text[0], '#') << "written without a warning";
            return "";
        }
        EXPECT_EQ(length, std::strlen(text));
        return text;
    }
    // Puts the fixture's directory in place of each "@", in a copy of the bytes. The search begins
    // again from the start every time, so the directory's own path must hold no "@", or the loop
    // would not end.
    std::string with_root(std::string bytes)
    {
        for (size_t at; (at = bytes.find('@')) != std::string::npos;)
            bytes.replace(at, 1, root);
        return bytes;
    }
    std::string root;
};

// The limit of the first line is 256 bytes. "#!/bin/sh -e " is 13 bytes; with 241 letters and the
// carriage return it makes 255, the newline is the 256th, and the warning is given. One letter
// more puts the newline out of reach, and nothing is said. Without a newline, a file of 255 bytes
// is known to have ended, one of 256 is not.
TEST_P(WindowsLineEndWarning, ShowsTheFirstLineOfAScriptThatWillStart)
{
    const WarningCase &c = GetParam();
    std::string path = root + "/script";
    std::ofstream(path, std::ios::binary) << with_root(c.first_bytes);
    // The quoted line goes through with_root as well, since the warning shows the real directory
    // where the row has "@".
    std::string expected = c.shown ? "Warning: " + path +
                                         " has Windows line endings; its first line reads \"" +
                                         with_root(*c.shown) + "\"\n"
                                   : "";
    EXPECT_EQ(warning_for(path), expected);
}

INSTANTIATE_TEST_SUITE_P(Scripts, WindowsLineEndWarning, testing::ValuesIn(warning_cases));

TEST_F(WindowsLineEndWarning, FitsTheLongestPathAndLine)
{
    // One byte of PROGRAM_PATH_SIZE is for the ending zero and two are for the "/s" added next, so
    // that the finished path is as long as a program path may be. The ASSERT below confirms the
    // sum.
    std::string where = directory_of(root, PROGRAM_PATH_SIZE - 1 - 2); // and "/s"
    std::string path = where + "/s";
    ASSERT_EQ(path.size(), size_t(PROGRAM_PATH_SIZE - 1));
    // "#!/bin/sh " is 10 bytes, and 245 carriage returns make 255. Each is shown as two
    // characters, so the quoted line has 10 + 490 = 500.
    std::string line = "#!/bin/sh " + std::string(245, '\r'); // 255 bytes, then the newline
    std::ofstream(path, std::ios::binary) << line + "\n";
    std::string shown = "#!/bin/sh ";
    for (int i = 0; i < 245; ++i)
        shown += "\\r";
    EXPECT_EQ(warning_for(path), "Warning: " + path +
                                     " has Windows line endings; its first line reads \"" + shown +
                                     "\"\n");
}

// Each control byte takes four bytes to show: a line of 255 of them still fits.
TEST_F(WindowsLineEndWarning, FitsTheLongestPathAndALineOfControlBytes)
{
    std::string where = directory_of(root, PROGRAM_PATH_SIZE - 1 - 2); // and "/s"
    std::string path = where + "/s";
    // 10 + 244 + 1 bytes. Shown, they take 10 + 4 * 244 + 2 = 988 characters, nearly twice as many
    // as the line of carriage returns.
    std::string line = "#!/bin/sh " + std::string(244, '\x01') + "\r"; // 255 bytes
    std::ofstream(path, std::ios::binary) << line + "\n";
    std::string shown = "#!/bin/sh ";
    for (int i = 0; i < 244; ++i)
        shown += "\\x01";
    EXPECT_EQ(warning_for(path), "Warning: " + path +
                                     " has Windows line endings; its first line reads \"" + shown +
                                     "\\r\"\n");
}

// The path is shown as the line is: the longest path, all control bytes but
// its slashes and its last name, with the longest line of them, still fits.
TEST_F(WindowsLineEndWarning, FitsTheLongestPathAndLineOfControlBytes)
{
    // The 3 taken off are the slash after `root` and the "/s" at the end. The control bytes form a
    // single directory name, so their number must also stay within what the file system allows for
    // one name.
    std::string where = root + "/" + std::string(PROGRAM_PATH_SIZE - 1 - root.size() - 3, '\x01');
    fs::create_directory(where);
    std::string path = where + "/s";
    ASSERT_EQ(path.size(), size_t(PROGRAM_PATH_SIZE - 1));
    std::ofstream(path, std::ios::binary) << "#!/bin/sh " + std::string(244, '\x01') + "\r\n";
    std::string shown_path = root + "/", shown_line = "#!/bin/sh ";
    // Counts the bytes between the slash after `root` and the final "/s", which are exactly the
    // control bytes, and adds the four shown characters for each.
    for (size_t i = root.size() + 1; i < path.size() - 2; ++i)
        shown_path += "\\x01";
    for (int i = 0; i < 244; ++i)
        shown_line += "\\x01";
    EXPECT_EQ(warning_for(path), "Warning: " + shown_path +
                                     "/s has Windows line endings; its first line reads \"" +
                                     shown_line + "\\r\"\n");
}

// launcher-check names a script by its path on the device, which may be longer
// than a program path can be: a warning that might not fit is not written.
TEST_F(WindowsLineEndWarning, IsNothingForAPathTooLongToFit)
{
    // The contents come from the descriptor and the path is just the name to show, so the long
    // path need not exist. The script itself would earn a warning; its name alone is already
    // longer than the buffer.
    int file = file_holding("#!/bin/sh -e\r\n");
    std::string path = "/mnt/sd/" + std::string(WARNING_SIZE, 'd') + "/start.sh";
    char text[WARNING_SIZE + 1];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(windows_line_end_warning_of(file, path.c_str(), text), 0u);
    // Compares the whole buffer, with its length given because it holds no zero byte, to show that
    // no part of a warning was written before it was found too long.
    EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, '#')) << "written";
    close(file);
}

// Covers a missing file, a directory, a FIFO without a writer, and a regular file that opens but
// whose first read fails.
TEST_F(WindowsLineEndWarning, IsNothingForWhatCannotBeRead)
{
    ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0644), 0);
    // The last path is made a std::string because the elements of a braced list in a range-for
    // must all have one type.
    for (const std::string &path :
         {root + "/nothing", root, root + "/fifo", std::string("/proc/self/mem")})
        EXPECT_EQ(warning_for(path), "") << path;
}

} // namespace
