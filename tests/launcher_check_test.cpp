// launcher-check: its own readers as tables of cases (the dynamic section,
// FAT's names, the target and the options), then the command itself, run on
// fixture directories that each test makes afresh, each with the lines it
// must print and its exit status, and beside the launcher, saying the faults
// that both tell of in the same words.
#include "elf_dynamic.h"
#include "elf_headers.h"
#include "fat_names.h"
#include "launcher_run.h"
#include "memory_file.h"
#include "options.h"
#include "probe_file.h"
#include "program_check.h"
#include "report.h"
#include "target.h"

#include "architecture.h"
#include "log_lines.h"
#include "system_libraries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The end-to-end settings (launcher_run.h), and LAUNCHER_CHECK, the command
// under test, from the file that CHECK_SETTINGS names (check_settings.txt).
extern const char settings_variable[] = "CHECK_SETTINGS";

namespace {

// The bytes of a string literal, zero bytes and all, less its closing zero.
template <size_t size> std::string text(const char (&bytes)[size])
{
    // An array made from a literal counts its closing zero, so text("g\0a") has size 4 and gives 3
    // bytes. Building a std::string from the bare pointer would stop at the first zero and give
    // "g".
    return std::string(bytes, size - 1);
}

// Tag_CPU_name and Tag_CPU_arch, as GCC writes them first.
const std::string armv4t = text("\x05"
                                "4T\0\x06\x02");
// The last byte is the architecture's number, the same one that architecture_named gives: 4 here,
// 10 for armv7 below. The literal is split after the first byte because a hex escape would take
// the digit that follows as part of itself.
const std::string armv5te = text("\x05"
                                 "5TE\0\x06\x04");
const std::string armv7 = text("\x05"
                               "7-A\0\x06\x0A");

// An ARM program of the old ABI built for ARMv4T, as the device's SDK builds one.
elf::Linked old_abi_program(std::vector<std::string> needed = {},
                            std::string loader = "/lib/ld-linux.so.2")
{
    // The ELF flags are left at the builder's default, which the check reports as the old ABI.
    // Programs for EABI set the flags themselves.
    elf::Linked l;
    l.needed = std::move(needed);
    l.loader = std::move(loader);
    l.file_attributes = armv4t;
    return l;
}

elf::Linked with_names(std::vector<std::string> needed)
{
    return old_abi_program(std::move(needed));
}

// ---- The dynamic section ----

struct DynamicCase {
    // `names` is compared for every status, so a file that cannot be read must give no names at
    // all, not those found before the fault. An empty list with DYNAMIC_READ means a dynamic
    // section that needs no library.
    const char *what;
    std::string file;
    dynamic_status status;
    std::vector<std::string> names;
};

void PrintTo(const DynamicCase &c, std::ostream *os)
{
    *os << c.what;
}

elf::Linked changed(elf::Linked l, const std::function<void(elf::Linked &)> &change)
{
    // `l` is a copy, so a row can alter the shared `two` without touching the other rows.
    change(l);
    return l;
}

std::vector<std::string> numbered_names(size_t count)
{
    // Each name differs from the others, so a library that is dropped, doubled or out of order
    // shows in the comparison.
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i)
        names.push_back("lib" + std::to_string(i) + ".so");
    return names;
}

// Its sizes carry the arithmetic of several rows below. The string table is 27 bytes: a zero,
// "libSDL-1.2.so.0" with its zero (16) and "libc.so.6" with its zero (10).
const elf::Linked two = with_names({"libSDL-1.2.so.0", "libc.so.6"});

// The limits are tested on both sides. The built file has three program headers of its own, so 253
// more make 256, which is read, and 254 more give DYNAMIC_TOO_LARGE. It has five dynamic entries
// of its own, so 4091 more make 4096 with DT_NULL the last, and one more is refused. Absent
// headers, broken contents and contents over a limit each have their own status, and a row must
// name the right one.
const DynamicCase dynamic_cases[] = {
    {"two libraries", elf::linked(two), DYNAMIC_READ, {"libSDL-1.2.so.0", "libc.so.6"}},
    {"big-endian",
     elf::linked(changed(two, [](auto &l) { l.big = true; })),
     DYNAMIC_READ,
     {"libSDL-1.2.so.0", "libc.so.6"}},
    {"a dynamic section without libraries", elf::linked(with_names({})), DYNAMIC_READ, {}},
    {"no PT_DYNAMIC",
     elf::linked(changed(two, [](auto &l) { l.dynamic = false; })),
     DYNAMIC_NONE,
     {}},
    {"no program headers", elf::header(elf::arm), DYNAMIC_NONE, {}},
    {"a 64-bit file", elf::header(elf::arm, true), DYNAMIC_NO_HEADERS, {}},
    {"a script", "#!/bin/sh\n" + std::string(60, '\n'), DYNAMIC_NO_HEADERS, {}},
    {"an ELF header cut short", elf::linked(two).substr(0, 51), DYNAMIC_NO_HEADERS, {}},
    {"program headers cut short", elf::linked(two).substr(0, 52 + 40), DYNAMIC_NO_HEADERS, {}},
    {"the dynamic section cut short",
     [] {
         // Without build attributes the dynamic section ends the file, so taking 8 bytes off the
         // end removes its last entry, 8 bytes being one entry of a 32-bit file. The program
         // header still claims those bytes, which makes it malformed. A section that is merely
         // without DT_NULL is read to its end, as a row below shows.
         elf::Linked without_sections = two;
         without_sections.file_attributes = "";
         std::string bytes = elf::linked(without_sections);
         return bytes.substr(0, bytes.size() - 8); // its DT_NULL entry
     }(),
     DYNAMIC_MALFORMED,
     {}},
    {"program headers of the wrong size",
     [] {
         std::string bytes = elf::linked(two);
         // Offset 42 of a 32-bit ELF header holds the size of one program header, two bytes wide.
         // It should be 32; with 40 the reader must refuse to walk the headers and not step
         // through them at the wrong distance.
         elf::put(bytes, 42, 40, 2, false);
         return bytes;
     }(),
     DYNAMIC_NO_HEADERS,
     {}},
    {"a huge count of program headers",
     elf::linked(changed(two, [](auto &l) { l.program_count = 0xffff; })),
     DYNAMIC_TOO_LARGE,
     {}},
    {"256 program headers",
     elf::linked(changed(two, [](auto &l) { l.extra_program_headers = 256 - 3; })),
     DYNAMIC_READ,
     {"libSDL-1.2.so.0", "libc.so.6"}},
    {"257 program headers",
     elf::linked(changed(two, [](auto &l) { l.extra_program_headers = 257 - 3; })),
     DYNAMIC_TOO_LARGE,
     {}},
    {"the dynamic section past the end",
     elf::linked(changed(two, [](auto &l) { l.dynamic_offset = 0x100000; })),
     DYNAMIC_MALFORMED,
     {}},
    {"the dynamic section at 2 GiB",
     elf::linked(changed(two, [](auto &l) { l.dynamic_offset = 0x80000000; })),
     DYNAMIC_MALFORMED,
     {}},
    {"the dynamic section's size past the end",
     elf::linked(changed(two, [](auto &l) { l.dynamic_size = 0xfffffff8; })),
     DYNAMIC_MALFORMED,
     {}},
    {"4096 entries, DT_NULL the last",
     elf::linked(changed(two, [](auto &l) { l.extra_entries = 4096 - 5; })),
     DYNAMIC_READ,
     {"libSDL-1.2.so.0", "libc.so.6"}},
    {"DT_NULL the 4097th entry",
     elf::linked(changed(two, [](auto &l) { l.extra_entries = 4097 - 5; })),
     DYNAMIC_TOO_LARGE,
     {}},
    {"no DT_NULL, the section's end",
     elf::linked(changed(two, [](auto &l) { l.null_entry = false; })),
     DYNAMIC_READ,
     {"libSDL-1.2.so.0", "libc.so.6"}},
    {"256 libraries", elf::linked(with_names(numbered_names(256))), DYNAMIC_READ,
     numbered_names(256)},
    {"257 libraries", elf::linked(with_names(numbered_names(257))), DYNAMIC_TOO_LARGE, {}},
    {"a name of 255 bytes",
     elf::linked(with_names({std::string(255, 'n')})),
     DYNAMIC_READ,
     {std::string(255, 'n')}},
    {"a name of 256 bytes",
     elf::linked(with_names({std::string(256, 'n')})),
     DYNAMIC_TOO_LARGE,
     {}},
    {"the last name without its end in the table",
     elf::linked(changed(two, [](auto &l) { l.table_size_change = -1; })),
     DYNAMIC_MALFORMED,
     {}},
    {"a name past the table's end",
     elf::linked(changed(two,
                         [](auto &l) {
                             // Offset 1 is the first name in the table and good, but 400 lies past
                             // the table's 27 bytes. One bad name makes the whole section
                             // malformed, and the good one is not given.
                             l.name_at = {1, 400};
                         })),
     DYNAMIC_MALFORMED,
     {}},
    {"an empty name",
     elf::linked(changed(two, [](auto &l) { l.name_at = {0}; })),
     DYNAMIC_MALFORMED,
     {}},
    {"the table larger than its segment",
     elf::linked(changed(two, [](auto &l) { l.table_size_change = 100000; })),
     DYNAMIC_MALFORMED,
     {}},
    {"the table past the file's part of its segment",
     elf::linked(changed(two, [](auto &l) { l.load_size = 52 + 3 * 32 + 19 + 3; })),
     DYNAMIC_MALFORMED,
     {}},
    {"the table within the file's part of its segment, to its end",
     elf::linked(changed(two,
                         [](auto &l) {
                             // ELF header 52, three program headers of 32, the loader's path with
                             // its zero 19, then the 27 bytes of the string table: 194, exactly to
                             // the table's end. In the row before, the segment ends at 170, three
                             // bytes into the table, and is refused.
                             l.load_size = 52 + 3 * 32 + 19 + 1 + 16 +
                                           10; // the loader's path, then the names
                         })),
     DYNAMIC_READ,
     {"libSDL-1.2.so.0", "libc.so.6"}},
    {"the table's size at the top of 32 bits",
     elf::linked(changed(two, [](auto &l) { l.table_size_change = 0xffffff00; })),
     DYNAMIC_MALFORMED,
     {}},
    {"no DT_STRTAB",
     elf::linked(changed(two, [](auto &l) { l.table = false; })),
     DYNAMIC_MALFORMED,
     {}},
    {"DT_STRTAB outside every PT_LOAD",
     elf::linked(changed(two, [](auto &l) { l.table_address = 0x100; })),
     DYNAMIC_MALFORMED,
     {}},
    {"DT_STRTAB at the top of the address space",
     elf::linked(changed(two, [](auto &l) { l.table_address = 0xffffffff; })),
     DYNAMIC_MALFORMED,
     {}},
};

class NeededLibraries : public testing::TestWithParam<DynamicCase> {};

TEST_P(NeededLibraries, AreTheNamesOrWhyNot)
{
    // The reader gets an open descriptor, so the file need not have a path. Both the status and
    // the names are compared for each row, and the descriptor stays the test's to close.
    int file = file_holding(GetParam().file);
    needed_libraries found = read_needed_libraries(file);
    EXPECT_EQ(found.status, GetParam().status);
    EXPECT_EQ(found.names, GetParam().names);
    close(file);
}

INSTANTIATE_TEST_SUITE_P(Files, NeededLibraries, testing::ValuesIn(dynamic_cases));

// ---- The system's libraries ----

TEST(CLibraryPart, IsTheLoaderOrAPartOfTheCLibrary)
{
    // The name has to end, or go on with a version, right after a known stem: "libm-2.3.2.so"
    // passes, "libc-client.so.2007" does not. Several refused rows begin like a part of the C
    // library, as libcrypto does like libcrypt and librtmp like librt. The answer decides how the
    // command speaks of a library that is not in Corvelane/: a note for a part of the C library, a
    // warning for any other.
    const struct {
        const char *name;
        bool part;
    } cases[] = {
        {"libc.so.6", true},
        {"libm.so.6", true},
        {"libdl.so.2", true},
        {"libpthread.so.0", true},
        {"librt.so.1", true},
        {"libcrypt.so.1", true},
        {"libutil.so.1", true},
        {"libnsl.so.1", true},
        {"libresolv.so.2", true},
        {"libc.so", true},
        {"libm-2.3.2.so", true},
        {"ld-linux.so.2", true},
        {"ld-linux.so.3", true},
        {"ld-linux-armhf.so.3", true},
        {"ld.so.1", true},
        {"libcrypto.so.1.1", false},
        {"libmad.so.0", false},
        {"libdlna.so", false},
        {"librtmp.so.1", false},
        {"libc-client.so.2007", false},
        {"libSDL-1.2.so.0", false},
        {"libgreet.so.1", false},
        {"libc.so6", false},
        {"ldap.so.2", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(is_c_library_part(c.name), c.part) << c.name;
}

// ---- FAT's names ----

TEST(FatRefusal, NamesWhatFatRefuses)
{
    // An empty result means that FAT takes the name. A character that comes twice is told once, as
    // "a::b" shows. Bytes from 0x01 to 0x1f are given by number, since printing them would disturb
    // the line, while 0x7f and the bytes of UTF-8 letters are accepted.
    const struct {
        std::string name, refused;
    } cases[] = {
        {"game", ""},
        {"my game.gpe", ""},
        {"spiel-\xC3\xBC", ""},
        {"game:1", "':'"},
        {"a\"b*c", "'\"' and '*'"},
        {"<>?\\|", "'<', '>', '?', '\\' and '|'"},
        {"a::b", "':'"},
        {"line\r", "a control character (byte 0x0d)"},
        {std::string("\x01x\x1f", 3), "a control character (byte 0x01) and a control character "
                                      "(byte 0x1f)"},
        {"del\x7f", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fat_refusal(c.name), c.refused) << c.name;
}

TEST(FatTwins, AreTheNamesThatDifferOnlyInCase)
{
    using Groups = std::vector<std::vector<std::string>>;
    // Names are sorted by their bytes within a group, capitals first, and the groups are sorted
    // too, so the result does not hang on the order in which a directory is read. Names without a
    // twin are left out. The command reports a group under its first name, which is why a finding
    // below is about "Game" and not "game".
    EXPECT_EQ(fat_twins({"game", "Game", "libc.so", "GAME", "other"}),
              (Groups{{"GAME", "Game", "game"}}));
    EXPECT_EQ(fat_twins({"b", "a", "B", "c", "A"}), (Groups{{"A", "a"}, {"B", "b"}}));
    EXPECT_EQ(fat_twins({"game", "games", "gam"}), Groups{});
    EXPECT_EQ(fat_twins({"\xC3\xBC", "\xC3\x9C"}), Groups{})
        << "beyond ASCII, the card's code page";
    EXPECT_EQ(fat_twins({}), Groups{});
}

// ---- The report ----

// Its control characters are shown as the launcher's log shows them, a tab
// among them, so that the two say the same of a name.
TEST(FindingLine, IsOneLineWhateverTheNamesHold)
{
    // The subject, the text and the directory are each escaped, so a newline in a file's name
    // cannot break a finding into two lines. Bytes of UTF-8 letters pass through as they are, as
    // the last case shows.
    EXPECT_EQ(finding_line({ERROR, "Corvelane/lib\nfoo.so", "it needs x\ry\x01z\x7f\tw"}, "g\x1b"),
              "g\\x1b/Corvelane/lib\\nfoo.so: error: it needs x\\ry\\x01z\\x7f\\tw");
    EXPECT_EQ(finding_line({NOTE, "game", "it is static"}, "d"), "d/game: note: it is static");
    EXPECT_EQ(finding_line({WARNING, "game", "\xC3\xBC"}, "d"), "d/game: warning: \xC3\xBC");
}

// The file is named as the directory given names it, as a compiler names a
// file: a path from where the check ran, which an editor opens.
TEST(FindingLine, NamesTheFileAsTheDirectoryGivenNamesIt)
{
    // A slash is put between the two only when the directory does not end in one: "cardgame" and
    // "cardgame/" give the same result, and "/" gives "/mygame". Nothing else is tidied, so "./"
    // stays in front and a subject's own leading slash makes a double one.
    const struct {
        std::string directory, subject, file;
    } cases[] = {
        {"cardgame/", "mygame", "cardgame/mygame"},
        {"cardgame", "mygame", "cardgame/mygame"},
        {"games/cardgame/", "Corvelane/libfoo.so.1", "games/cardgame/Corvelane/libfoo.so.1"},
        {".", "mygame", "./mygame"},
        {"./", "mygame", "./mygame"},
        {"/", "mygame", "/mygame"},
        {"/home/me/cardgame", "bin/mygame", "/home/me/cardgame/bin/mygame"},
        {"cardgame", "/mygame", "cardgame//mygame"}, // a name in launcher.conf, below DIR
    };
    for (const auto &c : cases)
        EXPECT_EQ(finding_line({ERROR, c.subject, "t"}, c.directory), c.file + ": error: t")
            << c.directory;
}

TEST(SaidWhenQuiet, AreTheErrorsAndWarnings)
{
    // Being quiet hides notes from the output, not from the counts: the quiet runs below still
    // expect a summary that counts five notes.
    EXPECT_TRUE(said_when_quiet({ERROR, "g", "t"}));
    EXPECT_TRUE(said_when_quiet({WARNING, "g", "t"}));
    EXPECT_FALSE(said_when_quiet({NOTE, "g", "t"}));
}

TEST(SummaryLine, CountsEachLevelAndSaysWhetherTheGameStops)
{
    // One report grows through the test, so the order of the steps matters. It passes through 0, 1
    // and 2 of a kind, which covers "0 errors", "1 note" and "2 warnings".
    report found;
    EXPECT_EQ(summary_line(found, "T"),
              "launcher-check: 0 errors, 0 warnings, 0 notes: nothing found that would stop the "
              "game on T");
    add(found, NOTE, "a", "n");
    add(found, WARNING, "a", "w");
    add(found, WARNING, "a", "w");
    EXPECT_EQ(summary_line(found, "T"),
              "launcher-check: 0 errors, 2 warnings, 1 note: nothing found that would stop the "
              "game on T");
    // Two warnings and a note still give 0: only an error turns the status to 1 and changes the
    // end of the summary.
    EXPECT_EQ(exit_status(found), 0);
    add(found, ERROR, "a", "e");
    // The target's name is escaped as well, so a newline in it comes out as the two characters \n
    // and the summary stays one line.
    EXPECT_EQ(summary_line(found, "T\n"),
              "launcher-check: 1 error, 2 warnings, 1 note: the game would not run on T\\n");
    EXPECT_EQ(exit_status(found), 1);
}

// ---- The target and the options ----

TEST(ArchitectureNamed, TakesTheArmAbisNamesInAnyCase)
{
    // The numbers are the ones the build attributes hold, so a processor given as an option can be
    // compared with a file's directly. The "ARM" in front may be left out, but the rest must match
    // in full: "ARMv4TL" is refused, and so is "ARMv9", although "v9-A" is known.
    const struct {
        const char *name;
        int architecture;
    } cases[] = {
        {"ARMv4T", 2},
        {"armv4t", 2},
        {"v4T", 2},
        {"ARMv5TE", 4},
        {"armv7", 10},
        {"ARMv8-A", 14},
        {"v9-A", 22},
        {"ARMv4", 1},
        {"ARMv4TL", NO_ARCHITECTURE},
        {"ARMv9", NO_ARCHITECTURE},
        {"", NO_ARCHITECTURE},
        {"arm", NO_ARCHITECTURE},
        {"x86", NO_ARCHITECTURE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(architecture_named(c.name), c.architecture) << c.name;
}

TEST(DeviceDirectory, IsTheMountPointAndThePathBelowIt)
{
    // Slashes at the ends of both parts are dropped and one is put between them, while those
    // inside "games/quest" stay. When nothing is left of the path on the card, the result is the
    // mount point without a closing slash. A mount at "/" gives "/game", not "//game".
    const struct {
        const char *mount, *on_card, *directory;
    } cases[] = {
        {"/mnt/sd", "game", "/mnt/sd/game"},
        {"/mnt/sd/", "/game/", "/mnt/sd/game"},
        {"/mnt/sd", "games/quest", "/mnt/sd/games/quest"},
        {"/", "game", "/game"},
        {"/mnt/sd", "", "/mnt/sd"},
        {"/mnt/sd//", "//", "/mnt/sd"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(device_directory({c.mount, c.on_card}), c.directory)
            << c.mount << " " << c.on_card;
}

struct OptionsRun {
    options_result result;
    check_options options;
    std::string why;
};

OptionsRun options_of(std::vector<std::string> words)
{
    // read_options gets what main would get: the command's name as word 0, a count that leaves out
    // the closing null, and writable strings. `words` is this function's own copy, so the pointers
    // in argv stay good throughout the call.
    words.insert(words.begin(), "launcher-check");
    std::vector<char *> argv;
    argv.reserve(words.size() + 1);
    for (auto &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    OptionsRun run;
    run.result = read_options(int(words.size()), argv.data(), run.options, run.why);
    return run;
}

TEST(ReadOptions, HoldsTheGameToTheOldestHandheldByDefault)
{
    // The path on the card comes from the last part of the directory given, so
    // "/home/me/games/quest/" stands for "quest" on the card. The directory itself is kept as
    // typed, slash included, since the findings are to name files by it. Processor 2 is ARMv4T.
    OptionsRun run = options_of({"/home/me/games/quest/"});
    ASSERT_EQ(run.result, OPTIONS_READ) << run.why;
    EXPECT_EQ(run.options.directory, "/home/me/games/quest/");
    EXPECT_EQ(run.options.at.mount, "/mnt/sd");
    EXPECT_EQ(run.options.at.on_card, "quest");
    EXPECT_EQ(run.options.held_to.processor, 2);
    EXPECT_EQ(run.options.held_to.kernel, KERNEL_OLD_ABI);
}

TEST(ReadOptions, TakesEachOptionWithOrWithoutAnEqualsSign)
{
    // Both spellings are mixed in one command line: "--mount" and "--kernel" take the next word as
    // their value, the other two carry theirs after the equals sign. The word left over is the
    // directory, though words that are option values stand before it.
    OptionsRun run = options_of({"--mount", "/media/card", "--on-card=games/quest",
                                 "--processor=ARMv5TE", "--kernel", "eabi", "quest"});
    ASSERT_EQ(run.result, OPTIONS_READ) << run.why;
    EXPECT_EQ(run.options.directory, "quest");
    EXPECT_EQ(run.options.at.mount, "/media/card");
    EXPECT_EQ(run.options.at.on_card, "games/quest");
    EXPECT_EQ(run.options.held_to.processor, 4);
    EXPECT_EQ(run.options.held_to.kernel, KERNEL_EABI);
    EXPECT_EQ(options_of({"--kernel=compat", "--", "--odd-name"}).options.directory, "--odd-name");
    EXPECT_EQ(options_of({"--kernel=compat", "q"}).options.held_to.kernel, KERNEL_COMPAT);
}

// As a GNU tool reads its options: the ones without a value by a long name
// or a letter, letters together, "--" for the end of the options, "-" as a
// directory, and the options after the directory too.
TEST(ReadOptions, TakesTheGnuToolsOwn)
{
    // The words are taken from left to right, and asking for help ends the reading: in "-qh" the q
    // has already been noted, so `quiet` is true there. Help and the version need no directory.
    // After the first "--" a word is a directory whatever it looks like, so in {"-q", "--", "--"}
    // the second "--" is one. The directory is compared only where the options were read.
    const struct {
        std::vector<std::string> words;
        options_result result;
        bool quiet;
        std::string directory;
    } cases[] = {
        {{"--help"}, OPTIONS_HELP, false, ""},
        {{"-h"}, OPTIONS_HELP, false, ""},
        {{"quest", "--help"}, OPTIONS_HELP, false, ""},
        {{"-qh"}, OPTIONS_HELP, true, ""},
        {{"--version"}, OPTIONS_VERSION, false, ""},
        {{"quest", "--version"}, OPTIONS_VERSION, false, ""},
        {{"--quiet", "quest"}, OPTIONS_READ, true, "quest"},
        {{"-q", "quest"}, OPTIONS_READ, true, "quest"},
        {{"quest", "-q"}, OPTIONS_READ, true, "quest"},
        {{"-qq", "quest"}, OPTIONS_READ, true, "quest"},
        {{"quest"}, OPTIONS_READ, false, "quest"},
        {{"--", "-q"}, OPTIONS_READ, false, "-q"},
        {{"--", "--help"}, OPTIONS_READ, false, "--help"},
        {{"-q", "--", "--"}, OPTIONS_READ, true, "--"},
        {{"-"}, OPTIONS_READ, false, "-"},
        {{"--", "-"}, OPTIONS_READ, false, "-"},
    };
    for (const auto &c : cases) {
        OptionsRun run = options_of(c.words);
        std::string words = testing::PrintToString(c.words);
        EXPECT_EQ(run.result, c.result) << words << ": " << run.why;
        EXPECT_EQ(run.options.quiet, c.quiet) << words;
        if (c.result == OPTIONS_READ)
            EXPECT_EQ(run.options.directory, c.directory) << words;
    }
}

TEST(ReadOptions, RefusesWhatItCannotTake)
{
    // The first word that is wrong decides the message: "-xh" and "--bogus --help" are refused
    // before the wish for help is reached. An unknown option is named without its value, and from
    // a group of letters only the unknown one is named, so "-qx" gives "-x". That no directory was
    // given can be told only after the last word.
    const struct {
        std::vector<std::string> words;
        std::string why;
    } cases[] = {
        {{}, "no game directory given"},
        {{"a", "b"}, "one game directory at a time"},
        {{"--processor=ARMv9", "a"}, "no ARM architecture is named ARMv9"},
        {{"--kernel=new", "a"}, "--kernel is oabi, compat or eabi, not new"},
        {{"--frob=1", "a"}, "unknown option --frob"},
        {{"--bogus", "a"}, "unknown option --bogus"},
        {{"-x", "a"}, "unknown option -x"},
        {{"-qx", "a"}, "unknown option -x"},
        {{"-xh", "a"}, "unknown option -x"},
        {{"--bogus", "--help"}, "unknown option --bogus"},
        {{"--help=all"}, "--help takes no value"},
        {{"--quiet=yes", "a"}, "--quiet takes no value"},
        {{"--version=2"}, "--version takes no value"},
        {{"a", "--mount"}, "--mount needs a value"},
        {{"-q"}, "no game directory given"},
        {{"--"}, "no game directory given"},
        {{"--", "a", "b"}, "one game directory at a time"},
    };
    for (const auto &c : cases) {
        OptionsRun run = options_of(c.words);
        EXPECT_EQ(run.result, OPTIONS_WRONG);
        EXPECT_EQ(run.why, c.why);
    }
}

// ---- The command ----

struct Checked {
    int status = -1; // or -1 when it did not end by itself
    std::string out, err;
};

// Runs the real launcher-check with `arguments`, in the directory `in` where
// one is given, its output in files under `scratch`; a run that takes over
// 20 s is killed and fails the test.
Checked run_check(const std::vector<std::string> &arguments, const std::string &scratch,
                  const std::string &in = "")
{
    // Files, not pipes, take the output: the parent reads nothing until the command has ended, and
    // a full pipe would block the command until then.
    std::string out = scratch + "/check.out", err = scratch + "/check.err";
    std::vector<std::string> words = {setting("LAUNCHER_CHECK")};
    words.insert(words.end(), arguments.begin(), arguments.end());
    pid_t pid = fork();
    if (pid == 0) {
        // Only the child changes directory, so the test process stays where it is. The output
        // files are opened after this, so `scratch` must be an absolute path when `in` is given; a
        // relative one would be looked up in the new directory.
        if (!in.empty() && chdir(in.c_str()) != 0)
            _exit(126);
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        std::vector<char *> argv;
        argv.reserve(words.size() + 1);
        for (auto &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        // execv comes back only when it fails. _exit then ends the child at once, without running
        // the test program's exit handlers or writing out its copied output buffers a second time.
        // Status 126 stands for a failed change of directory and 127 for a failed start; no case
        // expects either, so both show as a wrong status.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // With WNOHANG waitpid gives 0 as long as the child runs, so the loop can watch the clock
    // between looks. Once it gives the child's number, `status` is filled and the child is reaped.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Waits for the killed child, so that no zombie is left and `status` is set. It then
            // tells of a signal, and the result below becomes -1.
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "launcher-check did not end within 20 s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Checked checked;
    checked.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only now that the command has ended, when the files are complete. The next run in the
    // same scratch directory empties them first.
    checked.out = read_file(out);
    checked.err = read_file(err);
    return checked;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // The line ends are dropped, and a last line without one counts as a line too. Empty output
    // gives an empty list, not one empty line.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A game directory for a row: `game` is its path, made and empty.
using LayOut = std::function<void(const std::string &game)>;

void put(const std::string &game, const std::string &name, const std::string &bytes)
{
    // `name` may be a path such as "Corvelane/libfoo.so", whose directories are made on the way.
    // It must be relative: joining an absolute path with / would drop `game` and write outside the
    // test's directory.
    fs::path path = fs::path(game) / name;
    fs::create_directories(path.parent_path());
    executable_file(path, bytes);
}

void conf(const std::string &game, const std::string &bytes)
{
    // The bytes are written as given, with no newline added, so a row can test an empty file or
    // one with zero bytes. A row may call this after game_of to replace the launcher.conf that
    // game_of wrote.
    write_file(game + "/launcher.conf", bytes);
}

std::string static_game()
{
    // With the default options this game draws five notes and nothing else: its path, the
    // processor's kind, the ABI, the architecture and that it is static. Many rows add one thing
    // to it and expect these five besides.
    elf::Linked l;
    l.dynamic = false;
    l.file_attributes = armv4t;
    return elf::linked(l);
}

// A static EABI program whose code is ARMv4T's, as the ARMv4T system test's
// eabi-v4t game.
std::string eabi_game()
{
    elf::Linked l;
    l.dynamic = false;
    l.flags = elf::eabi5_soft_float;
    l.file_attributes = armv4t;
    return elf::linked(l);
}

// A program as Debian's armel port builds one: EABI, ARMv5TE, dynamic.
std::string armel_game()
{
    // This build fails the default target twice, once for its ABI and once for its architecture.
    // With --kernel=eabi and --processor=ARMv5TE both errors turn into notes.
    elf::Linked l;
    l.needed = {"libc.so.6"};
    l.loader = "/lib/ld-linux.so.3";
    l.flags = elf::eabi5_soft_float;
    l.file_attributes = armv5te;
    return elf::linked(l);
}

std::string library(std::vector<std::string> needed = {}, uint32_t flags = elf::old_abi_soft_float,
                    const std::string &attributes = armv4t, uint16_t type = elf::et_dyn)
{
    // By default this is a library that an old-ABI game can load. Each argument spoils one
    // property: the flags give an EABI library, the attributes one for a newer processor, and the
    // type a program in a library's place.
    elf::Linked l;
    l.needed = std::move(needed);
    l.type = type;
    l.flags = flags;
    l.file_attributes = attributes;
    return elf::linked(l);
}

std::string x86_64_library()
{
    std::string bytes = elf::header(elf::x86_64, true);
    // Offset 16 of the ELF header is the file's type. Setting it to a shared object leaves the
    // processor as the reason to refuse the file, which is the reason the row expects.
    elf::put(bytes, 16, elf::et_dyn, 2, false);
    return bytes;
}

LayOut game_of(const std::string &bytes, const std::string &name = "game")
{
    // Captures by value, because the layout runs when the test does, long after the arguments of
    // this call are gone.
    return [=](const std::string &game) {
        conf(game, name + "\n");
        put(game, name, bytes);
    };
}

LayOut both(const LayOut &first, const LayOut &second)
{
    // The order counts: the second layout works on what the first one made, and may replace or
    // rename it. The row that turns launcher.conf into a symbolic link needs the file to be there
    // already.
    return [=](const std::string &game) {
        first(game);
        second(game);
    };
}

LayOut file_of(const std::string &name, const std::string &bytes)
{
    return [=](const std::string &game) { put(game, name, bytes); };
}

LayOut link_of(const std::string &name, const std::string &to)
{
    return [=](const std::string &game) {
        fs::create_directories((fs::path(game) / name).parent_path());
        // `to` is stored as it stands, and a relative one is followed from the link's own
        // directory. That is why a link at Corvelane/libSDL.so names its target as
        // "libSDL-1.2.so.0", without the directory.
        fs::create_symlink(to, fs::path(game) / name);
    };
}

LayOut fifo_of(const std::string &name)
{
    return [=](const std::string &game) {
        fs::create_directories((fs::path(game) / name).parent_path());
        // A failed ASSERT leaves only this lambda. The test wraps the layout in
        // ASSERT_NO_FATAL_FAILURE, which stops it there, so the command is not run on a half-made
        // directory.
        ASSERT_EQ(mkfifo((game + "/" + name).c_str(), 0644), 0);
    };
}

const std::string oldest = "an ARMv4T processor with a kernel of the old ABI alone (Linux 2.4)";

std::string summary(int errors, int warnings, int notes,
                    const std::string &on = oldest + ", as /mnt/sd/game")
{
    // Only a count of 1 is singular, so 0 gives "0 errors". The sentence's end depends on the
    // errors alone: with warnings and no error the game is still said to have nothing that would
    // stop it.
    auto counted = [](int n, const std::string &what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    return "launcher-check: " + counted(errors, "error") + ", " + counted(warnings, "warning") +
           ", " + counted(notes, "note") + ": " +
           (errors ? "the game would not run on " : "nothing found that would stop the game on ") +
           on;
}

std::string path_note(const std::string &name, const std::string &directory = "/mnt/sd/game")
{
    // The length is that of the path on the device, not of the test's temporary one:
    // "/mnt/sd/game/game" is 17 bytes. The path is not escaped here, so the row with an escape
    // sequence in its name spells its line out.
    std::string path = directory + "/" + name;
    return name + ": note: the launcher starts it as " + path + ", " + std::to_string(path.size()) +
           " of the 99 bytes a program path may have";
}

// The notes on an ARM program of the old ABI built for ARMv4T.
std::vector<std::string> old_abi_notes(const std::string &name)
{
    return {name + ": note: it is a program for 32-bit ARM",
            name + ": note: it is built for the old ABI, which a kernel of the old ABI alone "
                   "(Linux 2.4) takes",
            name + ": note: it is built for ARMv4T, which an ARMv4T processor runs"};
}

std::string static_note(const std::string &name)
{
    return name + ": note: it is static: it needs no loader and no library of the device's";
}

std::string loader_note(const std::string &name, const std::string &loader)
{
    return name + ": note: it is dynamic: its loader is " + loader +
           ", which the device must have; without it the log says \"its loader " + loader +
           " is missing\"";
}

std::string failed(const std::string &name, const std::string &reason)
{
    // The path is fixed, so this suits only rows that keep the default mount point and path on the
    // card. The fixture calls its directory "game" to make that path come out.
    return name + ": error: Could not start /mnt/sd/game/" + name + ": " + reason;
}

// The error for a copy cut short, of `size` ("N bytes", or "N of M bytes").
std::string cut_short_error(const std::string &name, const std::string &size)
{
    return name + ": error: the file is cut short: " + size +
           "; copy it again. Its own headers need more bytes than it holds, as a copy to a card "
           "pulled out too early leaves it: the start fails, or the game ends by a signal where "
           "it first touches what is missing, and the log says so after the reason or the signal.";
}

const std::string windows_line_ends = "Save it with Unix line endings (for example with dos2unix).";
const std::string no_script =
    "Exec format error (it has no #! line naming its interpreter). A program is an ARM ELF "
    "program, or a script whose first line names its interpreter, as #!/bin/sh does.";
const std::string symbolic_link = "it is a symbolic link, which FAT cannot hold: copy the file "
                                  "itself in its place (cp -L).";
const std::string eabi_on_the_oldest =
    "it is built for EABI, and a kernel that takes only the old ABI (Linux 2.4, as on the ARM920T "
    "handhelds) stops an EABI program at its first system call with an illegal instruction: the "
    "log ends \"Program ended by signal 4 (Illegal instruction); it is an EABI program, and this "
    "kernel takes only the old ABI\". Build it for the old ABI (-mabi=apcs-gnu) with a toolchain "
    "whose C library is of the old ABI, such as the device's SDK, or check it for a newer "
    "model's kernel with --kernel=eabi.";
const std::string armv5te_on_the_oldest =
    "it is built for ARMv5TE, and this processor is ARMv4T: it stops with an illegal "
    "instruction on an ARMv4T processor. Build it and its libraries with -march=armv4t, and link "
    "them with a C library built for ARMv4T too, as the device's SDK's is: -march=armv4t alone "
    "still links the toolchain's own C library, and Debian's armel one is ARMv5TE code.";

std::vector<std::string> joined(std::vector<std::vector<std::string>> parts)
{
    // Joins lists of lines from the helpers with single lines written in a row; the order of the
    // parts is the order in which the command must print them.
    std::vector<std::string> all;
    for (auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A program of the old ABI whose libraries are in Corvelane/ under these
// names, with these bytes.
LayOut needing(const std::vector<std::pair<std::string, std::string>> &libraries)
{
    // Empty bytes mean that the program needs the library but Corvelane/ does not get it. The
    // program lists every name, in the order given, and only those with bytes become files.
    std::vector<std::string> names;
    names.reserve(libraries.size());
    for (const auto &library : libraries)
        names.push_back(library.first);
    return [=](const std::string &game) {
        game_of(elf::linked(old_abi_program(names)))(game);
        for (const auto &[name, bytes] : libraries)
            if (!bytes.empty())
                put(game, "Corvelane/" + name, bytes);
    };
}

std::string not_in_corvelane(const std::string &needer, const std::string &name)
{
    // A row expects this note for a part of the C library, such as libm.so.6, and held_by_nobody's
    // warning for any other, such as libpng12.so.0. Neither changes the exit status.
    return needer + ": note: it needs " + name +
           ", which is not in Corvelane/: the device's system must have it";
}

// The warning for a library that neither Corvelane/ nor the C library holds,
// which the loader then stops the game for.
std::string held_by_nobody(const std::string &needer, const std::string &name)
{
    return needer + ": warning: it needs " + name +
           ", which is neither in Corvelane/ nor a part of the C library: unless the device's "
           "system has it, the loader stops the game before it starts, and the log says "
           "\"/mnt/sd/game/game: error while loading shared libraries: " +
           name +
           ": cannot open shared object file: No such file or directory\", then \"Program ended "
           "with exit status 127\". Copy it into Corvelane/.";
}

const std::string copy_a_build = "Copy the handheld's build of the library here.";

// The error for a library in Corvelane/ that the game needs and cannot load.
std::string unloadable(const std::string &name, const std::string &fault)
{
    // The text says "game needs it", so it fits only layouts whose program is named game, as those
    // of needing() are.
    return "Corvelane/" + name + ": error: game needs it, and " + fault;
}

std::vector<std::string> dynamic_game_notes()
{
    // Five notes: one for the path, three from old_abi_notes and one for the loader. Rows count on
    // from there: a needed library that is found and one that is left to the device's system make
    // seven.
    return joined(
        {{path_note("game")}, old_abi_notes("game"), {loader_note("game", "/lib/ld-linux.so.2")}});
}

struct CheckCase {
    const char *what;
    LayOut lay_out;
    // Written without the game directory in front, as its path changes with each run; named_in
    // adds it before the comparison.
    std::vector<std::string> lines; // each a whole line of the output, in this order
    int status;
    // When this is false, other lines may stand between the expected ones, but the order still
    // holds. Such rows often list the summary too, so that its counts would betray a finding they
    // do not mention.
    bool whole = false; // the lines are the whole output
    std::vector<std::string> options = {};
};

void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.what;
}

const std::string eabi_note =
    "game: note: it is built for EABI, which an EABI kernel takes; a kernel of the old ABI alone "
    "(Linux 2.4) stops it at its first system call with an illegal instruction";

// The rows with --on-card use it whole for a path one byte too long, and without its first byte
// for one of 99 bytes, the longest that is allowed.
const std::string long_card_path = std::string(87, 'd'); // "/mnt/sd/", it, "/game": 100 bytes

// Each row lays out one directory and names the lines, the status and the options of one run. The
// counts in the summaries can be worked out from the layout: a Debian armel build gets a note each
// for its path, its processor's kind, its loader and libc.so.6, and two errors, so summary(2, 0,
// 4). Status 1 goes with at least one error; rows with warnings and notes alone expect 0. The file
// system the tests run on must tell upper from lower case, since some rows hold both "Game" and
// "game".
const CheckCase check_cases[] = {
    {"a good static ARMv4T game",
     game_of(static_game()),
     joined({{path_note("game")}, old_abi_notes("game"), {static_note("game"), summary(0, 0, 5)}}),
     0,
     true},
    {"a Debian armel build",
     game_of(armel_game()),
     {path_note("game"), "game: note: it is a program for 32-bit ARM",
      "game: error: " + eabi_on_the_oldest, "game: error: " + armv5te_on_the_oldest,
      loader_note("game", "/lib/ld-linux.so.3"),
      not_in_corvelane("game", "libc.so.6"), summary(2, 0, 4)},
     1,
     true},
    {"a good static ARMv4T game, quietly: the summary alone",
     game_of(static_game()),
     {summary(0, 0, 5)},
     0,
     true,
     {"--quiet"}},
    {"a Debian armel build, quietly: its errors and the summary",
     game_of(armel_game()),
     {"game: error: " + eabi_on_the_oldest, "game: error: " + armv5te_on_the_oldest,
      summary(2, 0, 4)},
     1,
     true,
     {"-q"}},
    {"a warning, quietly: the warning and the summary",
     game_of(static_game()),
     {"game: warning: it is built for the old ABI, and a kernel of EABI alone reads a system "
      "call's number from r7, where old-ABI code does not put it: the program runs there only "
      "if it puts the number in r7 too, as the launcher does. Build it for EABI, or check it for "
      "a kernel that takes the old ABI's calls too with --kernel=compat.",
      summary(0, 1, 4, "an ARMv4T processor with a kernel of EABI alone, as /mnt/sd/game")},
     0,
     true,
     {"--kernel=eabi", "-q"}},
    {"a Debian armel build, for an ARMv5TE with an EABI kernel",
     game_of(armel_game()),
     {eabi_note,
      "game: note: it is built for ARMv5TE, which an ARMv5TE processor runs; on an ARMv4T "
      "processor, the family's oldest, it stops with an illegal instruction",
      summary(0, 0, 6,
              "an ARMv5TE processor with a kernel of EABI alone, as /mnt/sd/game")},
     0,
     false,
     {"--processor=ARMv5TE", "--kernel=eabi"}},
    {"an ARMv7 build for an ARMv5TE, whose C library Debian's armel port has",
     [](const std::string &game) {
         // The flags stay those of the old ABI, which the default kernel takes, so the
         // architecture is the one error. The four notes are the path, the processor's kind, the
         // ABI and that it is static.
         elf::Linked l;
         l.dynamic = false;
         l.file_attributes = armv7;
         game_of(elf::linked(l))(game);
     },
     {"game: error: it is built for ARMv7, and this processor is ARMv5TE: it stops with an "
      "illegal instruction on an ARMv5TE processor. Build it and its libraries with "
      "-march=armv5te, and link them with a C library built for ARMv5TE too, as the device's "
      "SDK's is: -march=armv5te alone still links the toolchain's own C library.",
      summary(1, 0, 4, "an ARMv5TE processor with a kernel of the old ABI alone (Linux 2.4), as "
                       "/mnt/sd/game")},
     1,
     false,
     {"--processor=ARMv5TE"}},
    {"an old-ABI game for a kernel of EABI alone",
     game_of(static_game()),
     {"game: warning: it is built for the old ABI, and a kernel of EABI alone reads a system "
      "call's number from r7, where old-ABI code does not put it: the program runs there only "
      "if it puts the number in r7 too, as the launcher does. Build it for EABI, or check it for "
      "a kernel that takes the old ABI's calls too with --kernel=compat.",
      summary(0, 1, 4, "an ARMv4T processor with a kernel of EABI alone, as /mnt/sd/game")},
     0,
     false,
     {"--kernel=eabi"}},
    {"an EABI game for an EABI kernel that takes the old ABI's calls too",
     game_of(eabi_game()),
     joined({{path_note("game"), "game: note: it is a program for 32-bit ARM", eabi_note,
              "game: note: it is built for ARMv4T, which an ARMv4T processor runs",
              static_note("game"),
              summary(0, 0, 5,
                      "an ARMv4T processor with an EABI kernel that takes the old ABI's calls "
                      "too, as /mnt/sd/game")}}),
     0,
     true,
     {"--kernel=compat"}},
    {"an old-ABI game for an EABI kernel that takes the old ABI's calls too",
     game_of(static_game()),
     {"game: note: it is built for the old ABI, which this EABI kernel takes, as it takes the "
      "old ABI's calls too"},
     0,
     false,
     {"--kernel=compat"}},
    {"an x86-64 program",
     game_of(elf::header(elf::x86_64, true)),
     {path_note("game"),
      failed("game", "Exec format error (it is a program for x86-64). Build it for the "
                     "handheld's processor, 32-bit little-endian ARM."),
      summary(1, 0, 1)},
     1,
     true},
    {"a big-endian ARM program",
     game_of(elf::header(elf::arm, false, true)),
     {failed("game", "Exec format error (it is a big-endian program). Build it for the "
                     "handheld's processor, 32-bit little-endian ARM.")},
     1},
    {"a script with Windows line endings",
     game_of("#!/bin/sh\r\necho hello\r\n", "start.sh"),
     {path_note("start.sh"),
      failed("start.sh", "its interpreter /bin/sh\\r is missing (the script has Windows line "
                         "endings). " +
                             windows_line_ends),
      summary(1, 0, 1)},
     1,
     true},
    {"a script with Windows line endings whose interpreter takes an argument",
     game_of("#!/bin/sh -e\r\necho hello\r\n", "start.sh"),
     {"start.sh: error: /mnt/sd/game/start.sh has Windows line endings; its first line reads "
      "\"#!/bin/sh -e\\r\": its interpreter meets the carriage return. " +
      windows_line_ends},
     1},
    {"a script",
     game_of("#!/bin/sh\necho hello\n", "start.sh"),
     {path_note("start.sh"),
      "start.sh: note: it is a script, and its interpreter is /bin/sh, which the device must "
      "have; without it the log says \"its interpreter /bin/sh is missing\"",
      summary(0, 0, 2)},
     0,
     true},
    {"a script with a byte-order mark",
     game_of("\xEF\xBB\xBF#!/bin/sh\necho hello\n", "start.sh"),
     {failed("start.sh", "Exec format error (the script starts with a byte-order mark; save it "
                         "without one).")},
     1},
    {"text without a #! line", game_of("echo hello\n", "start.sh"),
     {failed("start.sh", no_script)}, 1},
    {"an empty program", game_of("", "start.sh"), {failed("start.sh", no_script)}, 1},
    {"a bare #!",
     game_of("#!\necho hello\n", "start.sh"),
     {failed("start.sh", "Exec format error (its #! line names no interpreter). Write the "
                         "interpreter's path after #!, as in #!/bin/sh.")},
     1},
    {"a #! line whose interpreter runs past the bytes the system reads",
     game_of("#!/" + std::string(300, 'w') + "\n", "start.sh"),
     {failed("start.sh", "Exec format error. Its #! line names no interpreter within the first "
                         "256 bytes, where the system looks: write the interpreter's path "
                         "after #!, as in #!/bin/sh.")},
     1},
    {"a name with a blank",
     [](const std::string &game) {
         // The file exists under its full name, but the first word read is "my", and no file has
         // that name. Hence both a warning that names the file to rename and an error that "my"
         // cannot be started.
         conf(game, "my game\n");
         put(game, "my game", static_game());
     },
     {"launcher.conf: warning: only its first word, \"my\", is read: \"game\" after it is not, "
      "since a name cannot hold blanks and no arguments can be given. Rename \"my game\" to a "
      "name without blanks, and write that here.",
      path_note("my"),
      failed("my", "No such file or directory (launcher.conf's first word is the name; the "
                   "next, \"game\", is not read). Copy the game here under this name, or write "
                   "the game's file name in launcher.conf."),
      summary(1, 1, 1)},
     1,
     true},
    {"words after the name",
     both(game_of(static_game()), [](const std::string &game) { conf(game, "game one\ntwo\n"); }),
     {"launcher.conf: warning: only its first word, \"game\", is read: \"one\" and the words "
      "after it are not, since a name cannot hold blanks and no arguments can be given"},
     0},
    {"a missing library, and one in Corvelane/ that needs another",
     needing({{"libSDL-1.2.so.0", library({"libm.so.6"})}, {"libfoo.so.1", ""}}),
     joined({dynamic_game_notes(),
             {"Corvelane/libSDL-1.2.so.0: note: game needs it: a shared object for 32-bit ARM, "
              "built for the old ABI and ARMv4T",
              held_by_nobody("game", "libfoo.so.1"),
              not_in_corvelane("Corvelane/libSDL-1.2.so.0", "libm.so.6"), summary(0, 1, 7)}}),
     0,
     true},
    // The loader's words name the program, whoever needs the library.
    {"the C library's parts, and libraries that nobody holds",
     needing({{"libc.so.6", ""},
              {"ld-linux.so.2", ""},
              {"libpthread.so.0", ""},
              {"libgreet.so.1", ""},
              {"libSDL-1.2.so.0", library({"libcrypt.so.1", "libpng12.so.0"})}}),
     {not_in_corvelane("game", "libc.so.6"), not_in_corvelane("game", "ld-linux.so.2"),
      not_in_corvelane("game", "libpthread.so.0"), held_by_nobody("game", "libgreet.so.1"),
      not_in_corvelane("Corvelane/libSDL-1.2.so.0", "libcrypt.so.1"),
      held_by_nobody("Corvelane/libSDL-1.2.so.0", "libpng12.so.0"), summary(0, 2, 10)},
     0},
    {"libraries in Corvelane/ that the game cannot load",
     needing({{"libeabi.so", library({}, elf::eabi5_soft_float)},
              {"libx86.so", x86_64_library()},
              {"libtext.so", "INPUT(-lfoo)\n"},
              {"libnew.so", library({}, elf::old_abi_soft_float, armv5te)},
              {"libprog.so", library({}, elf::old_abi_soft_float, armv4t, elf::et_exec)},
              {"libcut.so", library().substr(0, 40)}}),
     {unloadable("libeabi.so", "it is built for EABI, and the game for the old ABI. Build it "
                               "for the game's ABI."),
      unloadable("libx86.so", "it is no library for 32-bit little-endian ARM (it is a program "
                              "for x86-64). " +
                                  copy_a_build),
      unloadable("libtext.so", "it is no ELF file. " + copy_a_build),
      unloadable("libnew.so", "it is built for ARMv5TE, and this processor is ARMv4T: it stops "
                              "with an illegal instruction on an ARMv4T processor. Build it with "
                              "-march=armv4t."),
      unloadable("libprog.so", "it is a program, not a shared object. " + copy_a_build),
      unloadable("libcut.so", "the file is cut short: 40 bytes; copy it again."),
      summary(6, 0, 5)},
     1},
    {"an EABI library for an EABI game, on an EABI kernel",
     [](const std::string &game) {
         // The game needs libc.so.6, and here Corvelane/ holds one, so it gets a note about the
         // library itself and not the one that leaves it to the device. The library's ABI must
         // match the game's; its ARMv4T code is older than the processor asked for and passes.
         game_of(armel_game())(game);
         put(game, "Corvelane/libc.so.6", library({}, elf::eabi5_soft_float));
     },
     {"Corvelane/libc.so.6: note: game needs it: a shared object for 32-bit ARM, built for "
      "EABI and ARMv4T"},
     0,
     false,
     {"--kernel=eabi", "--processor=ARMv5TE"}},
    {"a symbolic link in Corvelane/",
     both(needing({{"libSDL-1.2.so.0", library()}}),
          link_of("Corvelane/libSDL.so", "libSDL-1.2.so.0")),
     {"Corvelane/libSDL-1.2.so.0: note: game needs it: a shared object for 32-bit ARM, built "
      "for the old ABI and ARMv4T",
      "Corvelane/libSDL.so: warning: " + symbolic_link, summary(0, 1, 6)},
     0},
    {"a library the game needs that is a symbolic link",
     both(both(needing({{"libSDL-1.2.so.0", ""}}),
               file_of("Corvelane/libSDL-1.2.so.0.8", library())),
          link_of("Corvelane/libSDL-1.2.so.0", "libSDL-1.2.so.0.8")),
     {"Corvelane/libSDL-1.2.so.0: error: game needs it, and " + symbolic_link,
      "Corvelane/libSDL-1.2.so.0: note: game needs it: a shared object for 32-bit ARM, built "
      "for the old ABI and ARMv4T",
      summary(1, 0, 6)},
     1},
    {"a library that FAT finds in another case",
     both(needing({{"libfoo.so", ""}}), file_of("Corvelane/LIBFOO.SO", library())),
     {"Corvelane/LIBFOO.SO: note: game needs it as libfoo.so, which FAT finds in any case: a "
      "shared object for 32-bit ARM, built for the old ABI and ARMv4T"},
     0},
    {"a name with a control character in Corvelane/",
     both(game_of(static_game()), file_of("Corvelane/lib\nfoo.so", "x")),
     {"Corvelane/lib\\nfoo.so: warning: FAT refuses its name: it holds a control character "
      "(byte 0x0a). Rename it or leave it out.",
      "Corvelane/lib\\nfoo.so: warning: it is no ELF file. Copy the handheld's build of the "
      "library here, or leave it out of Corvelane/."},
     0},
    {"files in Corvelane/ that are no libraries",
     both(game_of(static_game()),
          both(file_of("Corvelane/README.txt", "Copy the libraries here.\n"),
               both(fifo_of("Corvelane/pipe"),
                    [](const std::string &game) {
                        // A directory inside Corvelane/ draws no finding: the summary's two
                        // warnings are for README.txt and the FIFO, and its five notes are the
                        // static game's own.
                        fs::create_directories(game + "/Corvelane/old");
                    }))),
     {"Corvelane/README.txt: warning: it is no ELF file. Copy the handheld's build of the "
      "library here, or leave it out of Corvelane/.",
      "Corvelane/pipe: warning: it is not a regular file that can be read. Leave it out of "
      "Corvelane/.",
      summary(0, 2, 5)},
     0},
    {"a path too long for the device",
     game_of(static_game()),
     {"game: error: Program path is longer than 99 bytes: /mnt/sd/" + long_card_path +
          "/game is 100 bytes; move the game to a shorter path, nearer the card's root, or give "
          "it a shorter name: 1 byte too many.",
      summary(1, 0, 4, oldest + ", as /mnt/sd/" + long_card_path)},
     1,
     false,
     {"--on-card=" + long_card_path}},
    {"a path of 99 bytes",
     game_of(static_game()),
     {path_note("game", "/mnt/sd/" + long_card_path.substr(1)),
      summary(0, 0, 5, oldest + ", as /mnt/sd/" + long_card_path.substr(1))},
     0,
     false,
     {"--on-card=" + long_card_path.substr(1)}},
    {"another mount point",
     game_of(static_game()),
     {path_note("game", "/media/card/games/quest"),
      summary(0, 0, 5, oldest + ", as /media/card/games/quest")},
     0,
     false,
     {"--mount=/media/card", "--on-card=games/quest"}},
    {"an empty launcher.conf",
     [](const std::string &game) { conf(game, ""); },
     {"launcher.conf: error: No program name in launcher.conf. Write the game's file name in "
      "it.",
      summary(1, 0, 0)},
     1,
     true},
    {"launcher.conf with a byte-order mark and Windows line endings",
     both(game_of(static_game()),
          [](const std::string &game) { conf(game, "\xEF\xBB\xBFgame\r\n"); }),
     {"launcher.conf: note: it starts with a byte-order mark, as Windows editors save it; the "
      "launcher skips it",
      path_note("game"), summary(0, 0, 6)},
     0},
    {"launcher.conf saved as UTF-16",
     [](const std::string &game) { conf(game, text("\xFF\xFEg\0a\0m\0e\0\n\0")); },
     {"launcher.conf: error: Program name in launcher.conf holds a zero byte. Save it as UTF-8 "
      "or ASCII text: a file saved as UTF-16 (\"Unicode\") holds zero bytes.",
      summary(1, 0, 0)},
     1,
     true},
    {"a name longer than 255 bytes",
     [](const std::string &game) { conf(game, std::string(256, 'n') + "\n"); },
     {"launcher.conf: error: Program name in launcher.conf is longer than 255 bytes. Give the "
      "game a file name of at most 255 bytes, and write that."},
     1},
    {"launcher.conf that is a directory",
     [](const std::string &game) { fs::create_directory(game + "/launcher.conf"); },
     {"launcher.conf: error: Could not read launcher.conf: it is a directory. Make it a plain "
      "text file that holds the game's file name.",
      summary(1, 0, 0)},
     1,
     true},
    {"launcher.conf that is a FIFO",
     fifo_of("launcher.conf"),
     {"launcher.conf: error: Could not read launcher.conf: it is not a regular file. Make it a "
      "plain text file that holds the game's file name."},
     1},
    {"launcher.conf that is a symbolic link",
     both(game_of(static_game()),
          [](const std::string &game) {
              // The link leads to the real settings, so the check can still read the name through
              // it and goes on to the program. The link remains an error, because the card could
              // not hold it.
              fs::rename(game + "/launcher.conf", game + "/settings");
              fs::create_symlink("settings", game + "/launcher.conf");
          }),
     {"launcher.conf: error: " + symbolic_link, path_note("game")},
     1},
    {"launcher.conf in another case",
     both(game_of(static_game()),
          [](const std::string &game) {
              // After the rename no launcher.conf is left under its exact name. The check must
              // find the file by ignoring case, as the card would, and adds one note to the game's
              // five.
              fs::rename(game + "/launcher.conf", game + "/LAUNCHER.CONF");
          }),
     {"LAUNCHER.CONF: note: on the card FAT finds it for launcher.conf, since it ignores case",
      path_note("game"), summary(0, 0, 6)},
     0},
    {"an absolute name",
     [](const std::string &game) {
         // The game is at the very path that the name gives on the device, yet it is not found:
         // the name is put below the directory, which gives /mnt/sd/game//mnt/sd/game/game. So the
         // row expects a warning about the name, a note on the path and an error for the start.
         conf(game, "/mnt/sd/game/game\n");
         put(game, "game", static_game());
     },
     {"/mnt/sd/game/game: warning: the name is an absolute path, but the launcher takes every "
      "name below its own directory: it starts /mnt/sd/game//mnt/sd/game/game. Write the "
      "game's file name as it stands in this directory.",
      path_note("/mnt/sd/game/game"),
      "/mnt/sd/game/game: error: Could not start /mnt/sd/game//mnt/sd/game/game: No such file "
      "or directory (the name in launcher.conf is a file of this directory, not a path). Copy "
      "the game here under this name, or write the game's file name in launcher.conf.",
      summary(1, 1, 1)},
     1,
     true},
    {"a name that is a path below the directory",
     game_of(static_game(), "bin/game"),
     {"bin/game: note: the name is a path below this directory: the game starts in this "
      "directory, with this Corvelane/, and its log is bin/game_launcher.log",
      path_note("bin/game"), summary(0, 0, 6)},
     0},
    {"a name that leaves the directory",
     [](const std::string &game) { conf(game, "../game\n"); },
     {"../game: warning: the name leaves this directory through \"..\": the card must then hold "
      "the game where the path leads, and its log is written there"},
     1},
    // Shown as the launcher's log shows it; the path's bytes counted as they are.
    {"a name that holds an escape sequence",
     game_of(static_game(), "ga\x1b[2Jme"),
     {"ga\\x1b[2Jme: error: FAT refuses the name \"ga\\x1b[2Jme\": it holds a control character "
      "(byte 0x1b). Rename it, and write the new name in launcher.conf.",
      "ga\\x1b[2Jme: note: the launcher starts it as /mnt/sd/game/ga\\x1b[2Jme, 21 of the 99 "
      "bytes a program path may have"},
     1},
    {"a name FAT refuses",
     game_of(static_game(), "game:1"),
     {"game:1: error: FAT refuses the name \"game:1\": it holds ':'. Rename it, and write the "
      "new name in launcher.conf.",
      summary(1, 0, 5)},
     1},
    {"two names that differ only in case",
     both(game_of(static_game()), file_of("Game", "#!/bin/sh\n")),
     {"Game: error: FAT takes \"Game\" and \"game\" for one name, since it ignores case: the "
      "card keeps one of them. Rename the others.",
      summary(1, 0, 5)},
     1},
    {"twins that the game does not need",
     both(game_of(static_game()), both(file_of("README", "a"), file_of("readme", "b"))),
     {"README: warning: FAT takes \"README\" and \"readme\" for one name, since it ignores case: "
      "the card keeps one of them. Rename the others."},
     0},
    {"a name in another case than the file's",
     [](const std::string &game) {
         // The two names differ in case, so an exact look-up fails here but would succeed on the
         // card. The note on the path uses the name in launcher.conf, while the findings about the
         // file use the name it has.
         conf(game, "Game\n");
         put(game, "game", static_game());
     },
     {path_note("Game"),
      "game: note: on the card FAT finds it for \"Game\", since it ignores case; a PC does not",
      summary(0, 0, 6)},
     0},
    {"the program is a directory",
     [](const std::string &game) {
         conf(game, "game\n");
         // A directory can bear execute bits, so a check of the mode alone would let it pass; what
         // counts is that it is not a regular file.
         fs::create_directory(game + "/game");
     },
     {failed("game", "Permission denied (it is a directory). Name the game's program file in "
                     "launcher.conf.")},
     1},
    {"the program is a FIFO",
     both(fifo_of("game"), [](const std::string &game) { conf(game, "game\n"); }),
     {failed("game", "Permission denied. Name the game's program file in launcher.conf.")},
     1},
    {"the program is a symbolic link",
     both(both(file_of("real", static_game()), link_of("game", "real")),
          [](const std::string &game) { conf(game, "game\n"); }),
     {"game: error: " + symbolic_link, static_note("game"), summary(1, 0, 5)},
     1},
    // Any launcher, of this build or another, for the card or a PC: every one
    // holds the banner of its logs.
    {"launcher.conf names the launcher",
     game_of(static_game() + banner_format, "launcher.gpe"),
     {path_note("launcher.gpe"),
      "launcher.gpe: error: Could not start /mnt/sd/game/launcher.gpe: it is this launcher "
      "itself. launcher.conf names a launcher, which starts nothing: write the game's file name "
      "there.",
      summary(1, 0, 1)},
     1,
     true},
    {"a program that holds the banner's first bytes alone",
     game_of(static_game() + std::string(banner_format).substr(0, 40)),
     {path_note("game"), "game: note: it is a program for 32-bit ARM"},
     0},
    {"a script that holds the banner",
     game_of("#!/bin/sh\ngrep '" + std::string(banner_format) + "' *.log\n", "start.sh"),
     {"start.sh: note: it is a script, and its interpreter is /bin/sh, which the device must "
      "have; without it the log says \"its interpreter /bin/sh is missing\""},
     0},
    {"a program not marked executable",
     [](const std::string &game) {
         game_of("#!/bin/sh\necho hello\n", "start.sh")(game);
         // These permissions replace the ones that game_of gave. No execute bit is left for
         // anyone, so the note is due even when the tests run as root. It is a note and not an
         // error, because on the card's FAT the file may be run.
         fs::permissions(game + "/start.sh", fs::perms::owner_read | fs::perms::owner_write |
                                                 fs::perms::group_read | fs::perms::others_read);
     },
     {path_note("start.sh"),
      "start.sh: note: it is not marked executable: on the card's FAT every file may be run, but "
      "on a PC the start fails with \"Permission denied (it is not marked executable)\". To try "
      "it there, mark it executable (chmod +x).",
      "start.sh: note: it is a script, and its interpreter is /bin/sh, which the device must "
      "have; without it the log says \"its interpreter /bin/sh is missing\"",
      summary(0, 0, 3)},
     0,
     true},
    {"an ELF file cut short",
     game_of(static_game().substr(0, 30)),
     {path_note("game"), cut_short_error("game", "30 bytes"), summary(1, 0, 1)},
     1,
     true},
    {"an ELF header cut before its machine",
     game_of(static_game().substr(0, 19)),
     {failed("game", "Exec format error. Its ELF header is cut short or of no known kind: copy "
                     "the whole file again.")},
     1},
    {"program headers cut short",
     game_of(elf::linked(old_abi_program({"libc.so.6"})).substr(0, 60)),
     {cut_short_error("game", "60 bytes")},
     1},
    // The ELF header, then PT_LOAD, PT_INTERP and PT_DYNAMIC, then the loader's path.
    {"the loader's path cut short",
     game_of(elf::linked(old_abi_program({"libc.so.6"})).substr(0, 52 + 3 * 32 + 2)),
     {cut_short_error("game", "150 of 274 bytes")},
     1},
    // Its headers whole, it starts, and stops by a signal where it touches what
    // is missing; its build attributes, past the end too, are no finding of
    // their own.
    {"a program cut short in its body",
     game_of(elf::linked(old_abi_program({"libc.so.6"})).substr(0, 200)),
     {path_note("game"), cut_short_error("game", "200 of 274 bytes"), summary(1, 0, 1)},
     1,
     true},
    {"program headers of another size",
     game_of([] {
         std::string bytes = elf::linked(old_abi_program({"libc.so.6"}));
         // The size of one program header is set to 40 in place of 32. All the bytes are there, so
         // the message speaks of headers of another size and not of a file cut short.
         elf::put(bytes, 42, 40, 2, false);
         return bytes;
     }()),
     {"game: error: its program headers are of another size than ELF's, cut short or past the "
      "file's end, so the system cannot load it. Copy the whole file again, or build it again."},
     1},
    {"program headers past the end",
     game_of([] {
         std::string bytes = elf::linked(old_abi_program({"libc.so.6"}));
         // Offset 28 holds the place of the program headers, four bytes wide, now far beyond the
         // file's 274 bytes. As the headers cannot be read, the size needed is unknown and the
         // message gives just "274 bytes"; where they can be read, it gives both numbers, as in
         // "150 of 274 bytes".
         elf::put(bytes, 28, 0x7fffff00, 4, false);
         return bytes;
     }()),
     {cut_short_error("game", "274 bytes")},
     1},
    {"a huge count of program headers",
     game_of(elf::linked(changed(old_abi_program({"libc.so.6"}),
                                 [](auto &l) { l.program_count = 0xffff; }))),
     {"game: warning: its program headers or its dynamic section hold more than the check reads "
      "(256 program headers, 4096 entries, 256 libraries, names of 255 bytes), so its loader "
      "and libraries are not checked"},
     0},
    {"a dynamic section past the end",
     game_of(elf::linked(changed(old_abi_program({"libc.so.6"}),
                                 [](auto &l) { l.dynamic_offset = 0x7ffffff0; }))),
     {"game: warning: its dynamic section cannot be read: it is cut short, lies past the file's "
      "end, or names a library without its end, so its loader and libraries are not checked. "
      "Copy the whole file again, or build it again.",
      summary(0, 1, 4)},
     0},
    {"a library name without its end",
     game_of(elf::linked(changed(old_abi_program({"libc.so.6"}),
                                 [](auto &l) { l.table_size_change = -1; }))),
     {summary(0, 1, 4)},
     0},
};

class Check : public testing::TestWithParam<CheckCase> {
protected:
    void SetUp() override
    {
        root = make_temporary_directory("check");
        // The name matters: without --on-card the path on the device takes the directory's last
        // part, and the expected lines say /mnt/sd/game. The command's output files go into
        // `root`, beside this directory, so the check does not find them among the game's files.
        game = root + "/game";
        fs::create_directory(game);
    }
    void TearDown() override { fs::remove_all(root); }
    std::string root, game;
};

// A case's lines name each file below the game directory; the check names
// it as the directory was given, here `directory`.
std::vector<std::string> named_in(const std::string &directory, std::vector<std::string> lines)
{
    // The summary begins with the command's own name and belongs to no file, so it gets no
    // directory. rfind with position 0 looks only at the start of the line.
    for (std::string &line : lines)
        if (line.rfind("launcher-check: ", 0) != 0)
            line.insert(0, directory + "/");
    return lines;
}

TEST_P(Check, PrintsItsLinesAndEndsWithItsStatus)
{
    const CheckCase &c = GetParam();
    // Layouts may fail with an ASSERT of their own, which would return from the layout but not
    // from this test.
    ASSERT_NO_FATAL_FAILURE(c.lay_out(game));
    std::vector<std::string> arguments = c.options;
    arguments.push_back(game);
    Checked checked = run_check(arguments, root);
    std::vector<std::string> lines = lines_of(checked.out);
    std::vector<std::string> expected = named_in(game, c.lines);
    if (c.whole) {
        EXPECT_EQ(lines, expected);
    } else {
        // Looks for each expected line after the one found before it, which checks the order as
        // well. When a line is not found, `from` stays where it was, so the lines after it are
        // still looked for and one failure does not hide the others.
        auto from = lines.begin();
        for (const std::string &line : expected) {
            auto found = std::find(from, lines.end(), line);
            EXPECT_TRUE(found != lines.end()) << "missing, or out of order: " << line << "\nin:\n"
                                              << checked.out;
            if (found != lines.end())
                from = found + 1;
        }
    }
    EXPECT_EQ(checked.status, c.status) << checked.out << checked.err;
    // Findings are the command's result and go to standard output, even when the status is 1.
    // Standard error is kept for runs that could not check anything.
    EXPECT_EQ(checked.err, "");
}

INSTANTIATE_TEST_SUITE_P(Directories, Check, testing::ValuesIn(check_cases));

// These runs end before any game is checked, so no game directory is made beforehand; each test
// lays out what it needs. Status 2 keeps "could not check" apart from 1, "checked, and the game
// would not run".
class CheckCannotRead : public testing::Test {
protected:
    void SetUp() override { root = make_temporary_directory("check"); }
    void TearDown() override { fs::remove_all(root); }
    std::string root;
};

TEST_F(CheckCannotRead, ADirectoryWithoutLauncherConf)
{
    fs::create_directory(root + "/game");
    // The program itself is in place, so launcher.conf is the one thing that the directory lacks.
    // Without it the command takes the directory for the wrong one and gives no findings.
    put(root + "/game", "game", static_game());
    Checked checked = run_check({root + "/game"}, root);
    EXPECT_EQ(checked.status, 2);
    EXPECT_EQ(checked.out, "");
    EXPECT_EQ(checked.err, "launcher-check: " + root +
                               "/game holds no launcher.conf: it is no game directory for the "
                               "launcher. Unpack the card zip into it, and write the game's file "
                               "name in launcher.conf.\n");
}

TEST_F(CheckCannotRead, AMissingDirectoryOrAFile)
{
    put(root, "file", "x");
    // A path that does not exist and one that is a plain file fail for different reasons. The
    // system's own words follow the colon, so only the beginning of the message is compared.
    for (const std::string &path : {root + "/nothing", root + "/file"}) {
        Checked checked = run_check({path}, root);
        EXPECT_EQ(checked.status, 2) << path;
        EXPECT_EQ(checked.out, "") << path;
        EXPECT_EQ(checked.err.rfind("launcher-check: cannot read " + path + ": ", 0), 0u)
            << checked.err;
    }
}

// A wrong command line is said as GNU tools say it: what is wrong, then
// where to read more, and status 2.
TEST_F(CheckCannotRead, WrongOptions)
{
    const struct {
        std::vector<std::string> arguments;
        std::string why;
    } cases[] = {
        {{"--processor=ARMv9", root}, "no ARM architecture is named ARMv9"},
        {{"--kernel=new", root}, "--kernel is oabi, compat or eabi, not new"},
        {{"--bogus", root}, "unknown option --bogus"},
        {{"-x", root}, "unknown option -x"},
        {{}, "no game directory given"},
    };
    for (const auto &c : cases) {
        Checked checked = run_check(c.arguments, root);
        EXPECT_EQ(checked.status, 2) << c.why;
        EXPECT_EQ(checked.out, "") << c.why;
        // Compared whole: the reason, the pointer to --help and nothing after them. The reasons
        // are the same words that read_options gives in the tests above.
        EXPECT_EQ(checked.err, "launcher-check: " + c.why +
                                   "\nTry 'launcher-check --help' for more information.\n");
    }
}

// --help and -h print the usage, --version the name and the version, on
// standard output, with status 0.
TEST_F(CheckCannotRead, HelpAndVersion)
{
    for (const std::string &option : {"--help", "-h"}) {
        Checked help = run_check({option}, root);
        EXPECT_EQ(help.status, 0) << option;
        // The output must be the usage text to the byte. The next line checks that text's own
        // first line, which comparing it with itself could not do.
        EXPECT_EQ(help.out, usage_text) << option;
        EXPECT_EQ(help.out.rfind("Usage: launcher-check [OPTION]... DIR\n", 0), 0u) << option;
        EXPECT_EQ(help.err, "") << option;
    }
    Checked version = run_check({"--version"}, root);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "launcher-check (launcher) " + setting("LAUNCHER_VERSION") + "\n");
    EXPECT_EQ(version.err, "");
}

// From games/, "launcher-check cardgame/" names the file cardgame/mygame,
// which an editor opens from there, never mygame, which is another game
// there: each finding names its file as the directory given names it.
TEST_F(CheckCannotRead, NamesEachFileAsTheDirectoryGivenNamesIt)
{
    std::string games = root + "/games";
    fs::create_directories(games + "/cardgame/Corvelane");
    fs::create_directories(games + "/-game");
    // A game that would pass lies in games/ under the same name as the one that both directories
    // name but do not hold. If the check looked in the directory it runs from, it would find this
    // one and the expected error would not come.
    put(games, "mygame", static_game());
    for (const std::string &game : {games + "/cardgame", games + "/-game"}) {
        conf(game, "mygame\n");
        put(game, "Corvelane/libfoo.so.1", "not a library");
    }
    // `named` is the directory as the findings must show it, and `on_card` is what the check makes
    // of it for the device. They differ: "./cardgame" stays in front of each file, but the path on
    // the card is /mnt/sd/cardgame.
    auto lines_for = [](const std::string &named, const std::string &on_card) {
        std::string path = "/mnt/sd/" + on_card + "/mygame";
        return std::vector<std::string>{
            named + "mygame: note: the launcher starts it as " + path + ", " +
                std::to_string(path.size()) + " of the 99 bytes a program path may have",
            named + "mygame: error: Could not start " + path +
                ": No such file or directory. Copy the game here under this name, or write the "
                "game's file name in launcher.conf.",
            named + "Corvelane/libfoo.so.1: warning: it is no ELF file. Copy the handheld's build "
                    "of the library here, or leave it out of Corvelane/.",
            summary(1, 1, 1, oldest + ", as /mnt/sd/" + on_card)};
    };
    // A relative and an absolute spelling of one directory must give the same findings under
    // different names. "-game" starts with a dash, so it can be given only after "--".
    const struct {
        std::vector<std::string> arguments;
        std::string named, on_card;
    } cases[] = {
        {{"cardgame/"}, "cardgame/", "cardgame"},
        {{"cardgame"}, "cardgame/", "cardgame"},
        {{"./cardgame"}, "./cardgame/", "cardgame"},
        {{games + "/cardgame/"}, games + "/cardgame/", "cardgame"},
        {{"-q", "--", "-game"}, "-game/", "-game"},
    };
    for (const auto &c : cases) {
        Checked checked = run_check(c.arguments, root, games);
        std::vector<std::string> expected = lines_for(c.named, c.on_card);
        // With -q the note on the path, the first line, is not printed. The summary is left as it
        // is, because it still counts that note.
        if (c.arguments.front() == "-q")
            expected.erase(expected.begin());
        EXPECT_EQ(lines_of(checked.out), expected) << testing::PrintToString(c.arguments);
        EXPECT_EQ(checked.status, 1);
        EXPECT_EQ(checked.err, "");
    }
}

// ---- The same words as the launcher's ----

// A library that nobody holds: the check says the loader's own words, as the
// log holds them for the demo started without its library.
TEST_F(Launcher, TheLoadersWordsForAMissingLibraryAreTheChecks)
{
    fs::copy(setting("DEMO_DIR"), dir, fs::copy_options::recursive);
    fs::remove(dir + "/demo_launcher.log");
    // Takes away the library that the demo needs, so the loader stops it before its own code runs.
    // The demo's log is removed beforehand, so the one compared below comes from this run.
    fs::remove(dir + "/Corvelane/libgreeting.so");
    run();

    std::string program = dir + "/demo";
    // The log is compared whole: the banner, the loader's line with the program's full path, and
    // the line with the status it ended with. Nothing of the demo's own output may stand between
    // them.
    EXPECT_EQ(read_file(dir + "/demo_launcher.log"),
              banner(program) + missing_library_line(program, "libgreeting.so") + "\n" +
                  exit_end_line(missing_library_status) + "\n");
}

// The check notes a program not marked executable exactly where the log, on a
// PC, says so: by the bits that apply to the user who runs both, as the
// system reads them (for root, any execute bit at all).
TEST_F(Launcher, TheCheckNotesAProgramNotMarkedExecutableWhereTheLogSaysSo)
{
    const std::string note = "start.sh: note: it is not marked executable";
    const std::string said = "(it is not marked executable)";
    // The modes give the execute bit to nobody, to others, to the group and to everybody. An
    // ordinary user who owns the file is judged by the owner's bits, so 0601 and 0610 do not let
    // him run it, but root may run both. The test expects no fixed answer for a mode, only that
    // log and check agree, so it holds for either user.
    for (fs::perms mode : {fs::perms(0644), fs::perms(0601), fs::perms(0610), fs::perms(0755)}) {
        write_file(dir + "/launcher.conf", "start.sh\n");
        write_file(dir + "/start.sh", "#!/bin/sh\necho hello\n");
        // Set after the file is written, so that the mode is the row's in every round. All four
        // modes let the owner write, which the next round needs.
        fs::permissions(dir + "/start.sh", mode);
        run();
        bool log_says = read_file(dir + "/start.sh_launcher.log").find(said) != std::string::npos;
        Checked checked = run_check({dir}, root);
        bool check_notes = checked.out.find(note) != std::string::npos;
        EXPECT_EQ(check_notes, log_says) << "mode " << std::oct << int(mode) << ":\n"
                                         << checked.out;
    }
}

// Every launcher is known by the banner its logs begin with: the build's own,
// and one that holds it across the check's reads.
TEST(IsALauncher, KnowsAnyLauncherByItsBanner)
{
    // The filler sets where the banner begins. With 65536 less the ELF file's size less 10 it
    // begins at offset 65526, so 10 bytes of it lie before 65536 and the rest after; in the next
    // row it begins at 65536 exactly. The ELF file must be smaller than 65526 bytes, or the
    // subtraction would wrap round. The banner counts only in an ELF file and only whole.
    const std::string banner = banner_format, elf = static_game();
    const struct {
        const char *what;
        std::string file;
        bool launcher;
    } cases[] = {
        {"this build's launcher", read_file(setting("LAUNCHER")), true},
        {"the probe", read_file(setting("PROBE")), false},
        {"an ELF file that holds the banner", elf + banner, true},
        {"the banner across a read's end",
         elf + std::string((1 << 16) - elf.size() - 10, 'x') + banner, true},
        {"the banner at a read's start", elf + std::string((1 << 16) - elf.size(), 'x') + banner,
         true},
        {"the banner less its last byte", elf + banner.substr(0, banner.size() - 1), false},
        {"a script that holds it", "#!/bin/sh\n# " + banner, false},
        {"an empty file", "", false},
    };
    for (const auto &c : cases) {
        int file = file_holding(c.file);
        EXPECT_EQ(is_a_launcher(file), c.launcher) << c.what;
        close(file);
    }
}

// A fault that the launcher's log, or launcher.log, and the check both tell
// of: the check must say the log's line, from where `shared_from` begins in it.
struct SharedFault {
    const char *what;
    LayOut lay_out;
    std::string log;            // the file the launcher tells of it in; empty: the program's log
    std::string line_starts;    // the start of its line there
    std::string shared_from;    // where the words the check shares begin in that line
    std::string shared_to = {}; // ... and where they end, if before the line's end
};

void PrintTo(const SharedFault &c, std::ostream *os)
{
    *os << c.what;
}

// An empty `log` stands for the program's own log. Where the log puts the shared words in
// brackets, `shared_to` ends them at the ")". The row that starts with "Warning: " shares its
// words from the first slash, where the script's path begins. The path that is too long depends on
// the directory: with one of 40 bytes the name gets 100 - 40 - 1 = 59, and 40 + 1 + 59 makes 100,
// one over the limit.
const SharedFault shared_faults[] = {
    {"an empty launcher.conf", [](const std::string &game) { conf(game, ""); }, "launcher.log",
     "No program name", "No program name"},
    {"launcher.conf saved as UTF-16",
     [](const std::string &game) { conf(game, text("g\0a\0m\0e\0")); }, "launcher.log",
     "Program name", "Program name"},
    {"launcher.conf that is a directory",
     [](const std::string &game) { fs::create_directory(game + "/launcher.conf"); }, "launcher.log",
     "Could not read", "Could not read"},
    {"a missing program", [](const std::string &game) { conf(game, "absent\n"); }, "",
     "Could not start", "Could not start"},
    {"text without a #! line", game_of("echo hello\n", "start.sh"), "", "Could not start",
     "Could not start"},
    {"a script with a byte-order mark", game_of("\xEF\xBB\xBF#!/bin/sh\necho hello\n", "start.sh"),
     "", "Could not start", "Could not start"},
    {"a script with Windows line endings", game_of("#!/bin/sh\r\necho hello\r\n", "start.sh"), "",
     "Could not start", "Could not start"},
    {"a script with Windows line endings that starts",
     game_of("#!/bin/sh -e\r\necho hello\r\n", "start.sh"), "", "Warning: ", "/"},
    {"a program for another processor", game_of(elf::header(elf::powerpc, false, true)), "",
     "Could not start", "Could not start"},
    {"a directory for a program",
     [](const std::string &game) {
         conf(game, "game\n");
         fs::create_directory(game + "/game");
     },
     "", "Could not start", "Could not start"},
    {"a path one byte too long",
     [](const std::string &game) { conf(game, std::string(100 - game.size() - 1, 'n') + "\n"); },
     "", "Program path", "Program path"},
    {"a bare #!", game_of("#!\necho hello\n", "start.sh"), "", "Could not start",
     "Could not start"},
    {"a copy cut short in its program headers",
     game_of(elf::linked(old_abi_program({"libc.so.6"})).substr(0, 60)), "", "Could not start",
     "the file is cut short", ")"},
    {"a copy cut short in its loader's path",
     [](const std::string &game) {
         conf(game, "game\n");
         // Cut five bytes into the loader's path, so the program headers are whole but the name
         // they point to is not. The system refuses to start such a file, and the log tells it as
         // a failed start.
         probe_cut_at(game + "/game", probe_loader_offset() + 5);
     },
     "", "Could not start", "the file is cut short", ")"},
    {"a copy cut short in its body",
     [](const std::string &game) {
         conf(game, "game\n");
         // Half of the bytes needed leaves the headers and the loader's path whole. The program is
         // started and then ends by a signal, so the words are looked for in the line on how it
         // ended and not in one on a failed start.
         probe_cut_at(game + "/game", probe_needed_size() / 2);
     },
     "", "Program ended by signal", "the file is cut short"},
    {"a name with a blank",
     [](const std::string &game) {
         conf(game, "my game\n");
         put(game, "my game", static_game());
     },
     "", "Could not start", "Could not start"},
    {"an absolute name", [](const std::string &game) { conf(game, "/game\n"); }, "",
     "Could not start", "Could not start"},
    {"launcher.conf that names a copy of the launcher",
     [](const std::string &game) {
         conf(game, "launcher.gpe\n");
         // The real launcher is copied in, since it must be run here and not just recognised: it
         // has to find that the program named is a launcher and say so in its log.
         fs::copy_file(setting("LAUNCHER"), game + "/launcher.gpe");
     },
     "", "Could not start", "Could not start"},
    {"a missing program whose name holds an escape sequence",
     [](const std::string &game) { conf(game, "ga\x1b[2Jme\n"); }, "", "Could not start",
     "Could not start"},
};

// Launcher is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second fixture base with it.
class SameWords : public Launcher, public testing::WithParamInterface<SharedFault> {};

TEST_P(SameWords, AsTheLaunchersLog)
{
    const SharedFault &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(c.lay_out(dir));
    std::string log = c.log;
    if (log.empty()) {
        // Builds the log's name as the launcher does, from the first word in launcher.conf: "my
        // game" gives my_launcher.log. A name with a leading slash still ends up below `dir`,
        // because the path is put together as text.
        std::istringstream settings(read_file(dir + "/launcher.conf"));
        settings >> log;
        log += "_launcher.log";
    }
    Outcome ran = run();
    std::string said;
    for (const std::string &line : lines_of(read_file(dir + "/" + log)))
        if (line.rfind(c.line_starts, 0) == 0) {
            // `shared_from` must occur in any line that begins with `line_starts`, or substr would
            // throw. If several lines begin so, the last one counts.
            said = line.substr(line.find(c.shared_from));
            if (!c.shared_to.empty())
                said.resize(std::min(said.size(), said.find(c.shared_to)));
        }
    // Has to stop the test here: empty words would be found in any error line, and the comparison
    // below would pass without having compared anything.
    ASSERT_FALSE(said.empty()) << log << " holds no line starting " << c.line_starts << ":\n"
                               << read_file(dir + "/" + log) << ran.out;
    // Where the check takes the card to be mounted, the directory's path on
    // the device is its path here.
    Checked checked = run_check({"--mount=" + root, "--on-card=card", dir}, root);
    bool shared = false;
    // Looks for the words directly after ": error: ", so the same words in a note or a warning do
    // not count. They need not end the line, as the check goes on with advice on what to do.
    for (const std::string &line : lines_of(checked.out))
        shared = shared || line.find(": error: " + said) != std::string::npos;
    EXPECT_TRUE(shared) << "the launcher said: " << said << "\nthe check said:\n" << checked.out;
}

INSTANTIATE_TEST_SUITE_P(Faults, SameWords, testing::ValuesIn(shared_faults));

} // namespace
