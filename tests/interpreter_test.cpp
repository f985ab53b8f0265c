// The interpreter a program file asks for, read from untrusted bytes, and the
// reason given for a failed start, as tables of cases.
#include "failure_reason_check.h"
#include "start_failure.h"
#include "test_directories.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// An ELF file of either class and byte order, with a PT_LOAD and then a
// PT_INTERP header naming `loader` (its bytes taken as they are given).
struct Elf {
    // The defaults give a little-endian ELF32 file. elf_file() picks the sizes and places of the
    // fields by `wide`, and the order of the bytes inside each number by `big_endian`.
    bool wide = false, big_endian = false;
    // The zero is added by hand because size() does not count a literal's own ending zero, and
    // elf_file() writes size() as the length of PT_INTERP's path. A case that leaves the zero out
    // here gets a file without it.
    std::string loader = std::string("/lib/ld-linux.so.3") + '\0';
    int header_size_change = 0;  // to e_phentsize
    // Only the count in the ELF header follows this. elf_file() writes both headers whatever it
    // says, so 1 leaves PT_INTERP in the file but outside the count.
    int headers = 2;             // e_phnum
    // This changes the offset field alone: the headers themselves stay right after the ELF header,
    // so any other value sends a reader to a place where they are not.
    uint64_t headers_offset = 0; // e_phoff, 0 for right after the ELF header
    uint64_t loader_offset = 0;  // p_offset of PT_INTERP, 0 for its place
};

// Writes the low `size` bytes of `value` over bytes that must exist already, as the string is not
// grown. With size 2 and value 32 (0x0020), little-endian gives 20 00 and big-endian gives 00 20,
// because byte i then goes to place size - 1 - i.
void put(std::string &bytes, size_t at, uint64_t value, size_t size, bool big)
{
    for (size_t i = 0; i < size; ++i)
        bytes[at + (big ? size - 1 - i : i)] = char((value >> (8 * i)) & 0xff);
}

// The program headers lie at the stride that e_phentsize gives, so that a
// reader that walks them at that stride finds PT_INTERP.
std::string elf_file(const Elf &e)
{
    const size_t header = e.wide ? 64 : 52, entry = e.wide ? 56 : 32, word = e.wide ? 8 : 4;
    // A negative change still works, as the unsigned sum wraps back: 56 - 8 gives a stride of 48.
    // By default the ELF32 path starts at 52 + 32 + 32 = 116. The last header is counted with its
    // full size, not the stride, so that the path does not overlap it when the stride is smaller.
    const size_t stride = entry + e.header_size_change, loader_at = header + stride + entry;
    std::string bytes(loader_at + e.loader.size(), '\0');
    // The literal is split because E is a hexadecimal digit, which the escape \x7f would otherwise
    // take in.
    bytes.replace(0, 4,
                  "\x7f"
                  "ELF");
    // The class byte, the byte order and the version are single bytes, so they are set directly
    // and not through put(). The cases that need a wrong class or byte order patch bytes 4 and 5
    // afterwards with with_byte().
    bytes[4] = e.wide ? 2 : 1;
    bytes[5] = e.big_endian ? 2 : 1;
    bytes[6] = 1;
    put(bytes, 16, 2, 2, e.big_endian); // ET_EXEC
    put(bytes, e.wide ? 32 : 28, e.headers_offset ? e.headers_offset : header, word, e.big_endian);
    put(bytes, e.wide ? 54 : 42, entry + e.header_size_change, 2, e.big_endian);
    put(bytes, e.wide ? 56 : 44, e.headers, 2, e.big_endian);
    // Both headers are written for every file. The PT_LOAD one has only its type set and zeros
    // elsewhere; just PT_INTERP gets an offset and a length, which come from the loader.
    for (size_t i = 0; i < 2; ++i) {
        size_t at = header + i * stride;
        put(bytes, at, i == 0 ? 1 : 3, 4, e.big_endian); // PT_LOAD, PT_INTERP
        if (i == 1) {
            put(bytes, at + (e.wide ? 8 : 4), e.loader_offset ? e.loader_offset : loader_at, word,
                e.big_endian);
            put(bytes, at + (e.wide ? 32 : 16), e.loader.size(), word, e.big_endian);
        }
    }
    // The path goes to its usual place even when loader_offset names another. An offset whose high
    // half were dropped would therefore lead to a good path, and the case that expects none would
    // fail.
    bytes.replace(loader_at, e.loader.size(), e.loader);
    return bytes;
}

// Takes and returns a copy, so that these changes can be nested in one table entry, as in
// big_endian(wide({})).
Elf wide(Elf e)
{
    e.wide = true;
    return e;
}

Elf big_endian(Elf e)
{
    e.big_endian = true;
    return e;
}

// `interpreter` is compared only when `kind` is not NO_INTERPRETER; the refused cases leave it
// empty.
struct InterpreterCase {
    const char *what;
    std::string file;
    interpreter_kind kind;
    std::string interpreter;
    // Writing far beyond the end lets a case place a path near 2 GiB without holding that many
    // bytes in `file`. An empty `far` means that nothing more is written.
    uint64_t far_at = 0; // where `far` is written, past a hole when beyond the file
    std::string far = {};
};

// The file's byte at `at` changed to `value`.
std::string with_byte(std::string file, size_t at, char value)
{
    file[at] = value;
    return file;
}

// This must stay above the table that uses it: objects at namespace scope in one file are
// initialized in the order in which they are defined.
const std::string long_path = "/" + std::string(254, 'l'); // 255 bytes and its zero fit

Elf with_loader(const std::string &loader)
{
    Elf e;
    e.loader = loader;
    return e;
}

// The change reaches both the size field and the real stride. For ELF32, 4 gives headers 36 bytes
// apart, so the refusal expected is for the size itself and not for a PT_INTERP that cannot be
// found.
Elf with_headers(int headers, int size_change = 0)
{
    Elf e;
    e.headers = headers;
    e.header_size_change = size_change;
    return e;
}

// The file is always ELF64 here, as an ELF32 offset field has four bytes and could not hold the
// values from 4 GiB up. A 0 leaves that offset at its true place.
Elf at_offsets(uint64_t headers, uint64_t loader)
{
    Elf e;
    e.wide = true;
    e.headers_offset = headers;
    e.loader_offset = loader;
    return e;
}

// Where an ELF64 file of elf_file() holds its loader's name: after the ELF
// header and two program headers.
const uint64_t elf64_loader_at = 64 + 56 + 56;

// Many cases sit in pairs on both sides of a limit. A path of 255 bytes is taken and one of 256 is
// refused; a path at 0x7fffff00 is read, while the same path at 0x80000000 is refused although it
// is there. A script line of 256 bytes with no end to its word is refused, yet "#!/", 251 letters
// and a newline, 255 bytes, give the word. Offsets such as 2^32 + 64 would point at the real
// headers if cut to 32 bits, so they must give nothing.
const InterpreterCase interpreter_cases[] = {
    {"elf32 little-endian", elf_file({}), ELF_LOADER, "/lib/ld-linux.so.3"},
    {"elf32 big-endian", elf_file(big_endian({})), ELF_LOADER, "/lib/ld-linux.so.3"},
    {"elf64 little-endian", elf_file(wide({})), ELF_LOADER, "/lib/ld-linux.so.3"},
    {"elf64 big-endian", elf_file(big_endian(wide({}))), ELF_LOADER, "/lib/ld-linux.so.3"},
    {"loader of 255 bytes", elf_file(with_loader(long_path + '\0')), ELF_LOADER, long_path},
    {"loader of 256 bytes", elf_file(with_loader(long_path + "l" + '\0')), NO_INTERPRETER, ""},
    {"loader without its zero", elf_file(with_loader("/lib/ld.so")), NO_INTERPRETER, ""},
    {"empty loader", elf_file(with_loader(std::string(2, '\0'))), NO_INTERPRETER, ""},
    {"no PT_INTERP among the headers", elf_file(with_headers(1)), NO_INTERPRETER, ""},
    {"headers larger than the class's", elf_file(with_headers(2, 4)), NO_INTERPRETER, ""},
    {"headers smaller than the class's", elf_file(wide(with_headers(2, -8))), NO_INTERPRETER, ""},
    {"too many headers", elf_file(with_headers(60000)), NO_INTERPRETER, ""},
    {"headers past the end", elf_file(at_offsets(10000, 0)), NO_INTERPRETER, ""},
    {"headers beyond 4 GiB", elf_file(at_offsets(1ULL << 32, 0)), NO_INTERPRETER, ""},
    {"loader beyond 4 GiB", elf_file(at_offsets(0, (1ULL << 32) + 200)), NO_INTERPRETER, ""},
    {"headers offset with its high half set", elf_file(at_offsets((1ULL << 32) + 64, 0)),
     NO_INTERPRETER, ""},
    {"loader offset with its high half set",
     elf_file(at_offsets(0, (1ULL << 32) + elf64_loader_at)), NO_INTERPRETER, ""},
    {"loader just below 2 GiB", elf_file(at_offsets(0, 0x7fffff00ULL)), ELF_LOADER,
     "/lib/ld-linux.so.3", 0x7fffff00ULL, std::string("/lib/ld-linux.so.3") + '\0'},
    {"loader at 2 GiB", elf_file(at_offsets(0, 0x80000000ULL)), NO_INTERPRETER, "", 0x80000000ULL,
     std::string("/lib/ld-linux.so.3") + '\0'},
    {"truncated in the header", elf_file({}).substr(0, 40), NO_INTERPRETER, ""},
    {"truncated in the loader", elf_file({}).substr(0, 52 + 64 + 4), NO_INTERPRETER, ""},
    {"elf of no known class",
     "\x7f"
     "ELF\x03\x01" +
         std::string(100, '\0'),
     NO_INTERPRETER, ""},
    {"elf32 of no known class", with_byte(elf_file({}), 4, 3), NO_INTERPRETER, ""},
    {"elf of no byte order", with_byte(elf_file({}), 5, 0), NO_INTERPRETER, ""},
    {"elf of an unknown byte order", with_byte(elf_file(big_endian({})), 5, 3), NO_INTERPRETER, ""},
    {"only the magic",
     "\x7f"
     "ELF",
     NO_INTERPRETER, ""},
    {"script", "#!/bin/sh\necho hi\n", SCRIPT_INTERPRETER, "/bin/sh"},
    {"script with blanks and an argument", "#! \t/usr/bin/env  python3\n", SCRIPT_INTERPRETER,
     "/usr/bin/env"},
    {"script whose word ends at a tab", "#!/nowhere/sh\t-e\n", SCRIPT_INTERPRETER, "/nowhere/sh"},
    {"script with Windows line endings", "#!/bin/sh\r\necho hi\r\n", SCRIPT_INTERPRETER,
     "/bin/sh\r"},
    {"script without a newline", "#!/bin/sh", SCRIPT_INTERPRETER, "/bin/sh"},
    {"script whose word fills the line", "#!/" + std::string(253, 'w'), NO_INTERPRETER, ""},
    {"script whose word ends the line", "#!/" + std::string(251, 'w') + "\n", SCRIPT_INTERPRETER,
     "/" + std::string(251, 'w')},
    {"script with no word", "#!   \n", NO_INTERPRETER, ""},
    {"just #!", "#!", NO_INTERPRETER, ""},
    {"empty file", "", NO_INTERPRETER, ""},
    {"text", "echo hi\n", NO_INTERPRETER, ""},
};

// GoogleTest finds this by the argument's type and prints the case's short name in its messages,
// in place of the bytes of the whole struct.
void PrintTo(const InterpreterCase &c, std::ostream *os)
{
    *os << c.what;
}

class ReadInterpreter : public testing::TestWithParam<InterpreterCase> {};

// Each file is read into a buffer that starts out full of '#' and then into one
// full of zeros, which a path read short would end early.
TEST_P(ReadInterpreter, FindsWhatTheFileAsksForOrNothing)
{
    const InterpreterCase &c = GetParam();
    int file = memfd_create("program", 0);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, c.file.data(), c.file.size()), ssize_t(c.file.size()));
    // pwrite() past the end leaves a hole that reads as zeros, so the 2 GiB cases need little
    // memory.
    if (!c.far.empty())
        ASSERT_EQ(pwrite(file, c.far.data(), c.far.size(), off_t(c.far_at)), ssize_t(c.far.size()));
    for (char fill : {'#', '\0'}) {
        // The write above left the position at the end of the file, and the second pass must start
        // from the same place as the first.
        ASSERT_EQ(lseek(file, 0, SEEK_SET), 0);
        // The extra byte at the end is a guard that the reader must leave alone.
        char interpreter[INTERPRETER_SIZE + 1];
        std::memset(interpreter, fill, sizeof interpreter);
        EXPECT_EQ(read_interpreter(file, interpreter), c.kind) << "filled with " << int(fill);
        // With '#' as the filling, a path whose ending zero was not written would run on into the
        // '#' bytes and differ from the expected one.
        if (c.kind != NO_INTERPRETER)
            EXPECT_EQ(std::string(interpreter), c.interpreter);
        // The two fillings complete each other here: a stray zero past the end shows only against
        // '#', and a stray '#' only against zero.
        EXPECT_EQ(interpreter[INTERPRETER_SIZE], fill) << "written past the buffer";
    }
    close(file);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadInterpreter, testing::ValuesIn(interpreter_cases));

class FailureReason : public testing::Test {
protected:
    void SetUp() override { root = make_temporary_directory("reason"); }
    // Removing the directory takes along all the files that program() made in it, so the tests do
    // not delete them one by one.
    void TearDown() override { fs::remove_all(root); }
    // A program file of its own for each call, so that no case reads another's.
    std::string program(const std::string &bytes)
    {
        std::string path = root + "/program-" + std::to_string(++programs);
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file, so its bytes are all there before the path is returned. Binary mode
        // keeps them as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // `error` is the errno value of the failed start. The tests choose it themselves, so one file
    // can be tried with ENOENT, ENOEXEC or EIO.
    std::string reason(const std::string &path, int error)
    {
        return checked_failure_reason(path, error);
    }
    std::string root;
    int programs = 0;
};

TEST_F(FailureReason, NamesTheMissingInterpreterOfAFileThatExists)
{
    // The zero is added as a std::string: a plain literal + '\0' would be pointer arithmetic and
    // add nothing. ENOENT for a file that does exist points to its interpreter, which is why the
    // reason names that one.
    EXPECT_EQ(
        reason(program(elf_file(with_loader("/nowhere/ld.so" + std::string(1, '\0')))), ENOENT),
        "its loader /nowhere/ld.so is missing");
    EXPECT_EQ(reason(program("#!/nowhere/sh\n"), ENOENT), "its interpreter /nowhere/sh is missing");
    EXPECT_EQ(reason(program("#!/nowhere/sh\r\n"), ENOENT),
              "its interpreter /nowhere/sh\\r is missing (the script has Windows line endings)");
    // The first line is 256 bytes with its newline: 2 for "#!", 1 for the slash, 251 letters, the
    // carriage return and the newline. The reason must still give the whole word and notice the
    // carriage return at its end.
    std::string longest = "#!/" + std::string(251, 'w') + "\r\n";
    EXPECT_EQ(reason(program(longest), ENOENT),
              "its interpreter /" + std::string(251, 'w') +
                  "\\r is missing (the script has Windows line endings)");
}

// The reason for a missing interpreter alone, as launcher-check says it of a
// program it reads: the same words as failure_reason's.
TEST(MissingInterpreterReason, NamesTheInterpreterAndACarriageReturnAtItsEnd)
{
    // The remark on Windows line endings needs both a script and a carriage return as the last
    // byte. A carriage return inside the name, or one that ends an ELF loader's path, is escaped
    // without the remark. The empty name leaves two blanks in a row in the sentence.
    const struct {
        interpreter_kind kind;
        std::string interpreter, reason;
    } cases[] = {
        {ELF_LOADER, "/lib/ld-linux.so.3", "its loader /lib/ld-linux.so.3 is missing"},
        {SCRIPT_INTERPRETER, "/bin/bash", "its interpreter /bin/bash is missing"},
        {SCRIPT_INTERPRETER, "/bin/sh\r",
         "its interpreter /bin/sh\\r is missing (the script has Windows line endings)"},
        {SCRIPT_INTERPRETER, "/bin/\rsh", "its interpreter /bin/\\rsh is missing"},
        {ELF_LOADER, "/lib/ld\r", "its loader /lib/ld\\r is missing"},
        {SCRIPT_INTERPRETER, "/no/\x1b[2Jsh\n", "its interpreter /no/\\x1b[2Jsh\\n is missing"},
        {SCRIPT_INTERPRETER, "/" + std::string(253, 'w') + "\r",
         "its interpreter /" + std::string(253, 'w') +
             "\\r is missing (the script has Windows line endings)"},
        {SCRIPT_INTERPRETER, "", "its interpreter  is missing"},
    };
    for (const auto &c : cases) {
        char reason[REASON_SIZE + 1];
        // Only the guard is set beforehand. The rest of the buffer is left to the call, which has
        // to end its text with a zero for the comparison below to work.
        reason[REASON_SIZE] = '#';
        missing_interpreter_reason(c.kind, c.interpreter.c_str(), reason);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(reason[REASON_SIZE], '#') << "written past the buffer";
    }
}

// The interpreter's bytes come from the file: each control byte is shown
// escaped, so that no forged line and no escape sequence reaches the log.
TEST_F(FailureReason, ShowsTheInterpretersControlBytesEscaped)
{
    // Newline, tab and carriage return are shown by their short escapes and other control bytes,
    // 0x7f among them, as \x and two digits. Bytes from 0x80 up pass unchanged, so a UTF-8 name
    // stays readable. The literals are split after \xb6 because the d and e that follow are
    // hexadecimal digits.
    const struct {
        const char *what;
        std::string file, reason;
    } cases[] = {
        {"a loader that forges an end line",
         elf_file(with_loader("/no/such/ld.so\nProgram ended with exit status 0" +
                              std::string(1, '\0'))),
         "its loader /no/such/ld.so\\nProgram ended with exit status 0 is missing"},
        {"a loader with an escape sequence and a tab",
         elf_file(with_loader("/no/\x1b[31mld\t\x7f.so" + std::string(1, '\0'))),
         "its loader /no/\\x1b[31mld\\t\\x7f.so is missing"},
        {"a loader in UTF-8",
         elf_file(with_loader("/no/l\xc3\xb6"
                              "der" +
                              std::string(1, '\0'))),
         "its loader /no/l\xc3\xb6"
         "der is missing"},
        {"a carriage return inside the interpreter's name", "#!/no/such\rX\n",
         "its interpreter /no/such\\rX is missing"},
        {"an interpreter with an escape sequence", "#!/no/\x1b]0;x\x07sh\n",
         "its interpreter /no/\\x1b]0;x\\x07sh is missing"},
        {"a carriage return after another control byte", "#!/no/sh\x01\r\n",
         "its interpreter /no/sh\\x01\\r is missing (the script has Windows line endings)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reason(program(c.file), ENOENT), c.reason) << c.what;
}

// The longest reason: a loader of 255 control bytes, each shown in four.
TEST_F(FailureReason, FitsALoaderOfControlBytes)
{
    // The loader is the longest that is taken, 255 bytes. Its shown form has 1 + 254 * 4 = 1017
    // characters, and with "its loader " and " is missing", 11 each, the reason is 1039 long.
    std::string loader = "/" + std::string(254, '\x01');
    std::string shown = "/";
    for (int i = 0; i < 254; ++i)
        shown += "\\x01";
    EXPECT_EQ(reason(program(elf_file(with_loader(loader + '\0'))), ENOENT),
              "its loader " + shown + " is missing");
}

// A copy cut short: the system refuses an ELF file whose headers lie past its
// end with ENOEXEC, or with EIO when it cannot read PT_INTERP's path; Linux
// 2.4 with ENOMEM for an ELF header cut, and with ENOENT for the garbage that
// a cut PT_INTERP leaves of the loader's path. Whatever the error, the reason
// says that the file is cut short, with what its headers need where they are
// whole.
TEST_F(FailureReason, SaysThatAnElfFileIsCutShort)
{
    const std::string whole = elf_file({}); // 52 + 2 * 32 bytes of headers, then the path
    const std::string path_cut = whole.substr(0, whole.size() - 5);
    const std::string of_whole = std::to_string(path_cut.size()) + " of " +
                                 std::to_string(whole.size()) + " bytes; copy it again)";
    const std::string no_machine = "(it is a program for another processor)";
    const struct {
        const char *what;
        std::string file;
        int error;
        std::string reason;
    } cases[] = {
        {"the ELF header cut", whole.substr(0, 40), ENOEXEC,
         "Exec format error (the file is cut short: 40 bytes; copy it again)"},
        {"the first program header cut", whole.substr(0, 60), ENOEXEC,
         "Exec format error (the file is cut short: 60 bytes; copy it again)"},
        {"PT_INTERP cut", whole.substr(0, 52 + 32 + 20), ENOEXEC,
         "Exec format error (the file is cut short: 104 bytes; copy it again)"},
        {"the loader's path cut", path_cut, EIO,
         "Input/output error (the file is cut short: " + of_whole},
        {"the loader's path cut, read as a garbage path", path_cut, ENOENT,
         "No such file or directory (the file is cut short: " + of_whole},
        {"the ELF header cut, as Linux 2.4 refuses it", whole.substr(0, 30), ENOMEM,
         "Cannot allocate memory (the file is cut short: 30 bytes; copy it again)"},
        {"the ELF header cut, and not marked executable", whole.substr(0, 30), EACCES,
         "Permission denied (the file is cut short: 30 bytes; copy it again)"},
        {"an ELF64 file's headers cut", elf_file(wide({})).substr(0, 100), ENOEXEC,
         "Exec format error (the file is cut short: 100 bytes; copy it again)"},
        {"program headers that lie past the end", elf_file(at_offsets(10000, 0)), ENOEXEC,
         "Exec format error (the file is cut short: " +
             std::to_string(elf_file(at_offsets(10000, 0)).size()) + " bytes; copy it again)"},
        {"headers at 2 GiB", elf_file(at_offsets(0x80000000ULL, 0)), ENOEXEC,
         "Exec format error (the file is cut short: " +
             std::to_string(elf_file(at_offsets(0x80000000ULL, 0)).size()) +
             " bytes; copy it again)"},
        // Its e_machine is 0, no machine that runs it.
        {"a whole file", whole, ENOEXEC, "Exec format error " + no_machine},
        {"a whole file, read in error", whole, EIO, "Input/output error " + no_machine},
        {"cut before its machine", whole.substr(0, 19), ENOEXEC, "Exec format error"},
        {"headers of the wrong size, cut", elf_file(with_headers(2, 4)).substr(0, 60), ENOEXEC,
         "Exec format error " + no_machine},
        {"too many headers, cut", elf_file(with_headers(60000)).substr(0, 60), ENOEXEC,
         "Exec format error " + no_machine},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reason(program(c.file), c.error), c.reason) << c.what;
}
} // namespace
