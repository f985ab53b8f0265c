// The program name, the log path and the program path, as tables of cases.
#include "launch_settings.h"
#include "memory_file.h"
#include "test_directories.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// `name` is compared only when `status` is NAME_READ, so rows for a refusal leave it empty. The
// bytes are held in std::string because some contents have a zero byte inside; those rows pass the
// length too, as a plain literal would end at that zero.
struct NameCase {
    const char *what;
    std::string conf;
    name_status status;
    std::string name;
};

// The longest name that is taken. One more byte makes 256 and gives NAME_TOO_LONG. It must stay
// above the tables that use it, since objects in one source file are initialised in the order they
// are defined.
const std::string long_name(255, 'n');

// A byte-order mark is skipped only at the very start and only once: after a blank, or as a second
// mark, it belongs to the name. It does not count towards the 255 bytes. The literals are split
// after the mark because a hex escape takes every hex digit that follows, so "\xBFdemo" would
// swallow the "de". In the row with 510 blanks the word fills offsets 510 to 513, across offset
// 512.
const NameCase name_cases[] = {
    {"one word", "demo", NAME_READ, "demo"},
    {"blanks and extra words", "  demo  extra\nmore lines\n", NAME_READ, "demo"},
    {"every blank before the word", " \t\n\v\f\rdemo\r\n", NAME_READ, "demo"},
    {"word on a later line", "\n\n\tbin/demo\n", NAME_READ, "bin/demo"},
    {"bytes taken as they stand", "d\xC3\xA9mo\x01\xff next", NAME_READ, "d\xC3\xA9mo\x01\xff"},
    {"a leading slash", "/opt/demo", NAME_READ, "/opt/demo"},
    {"255 bytes", long_name, NAME_READ, long_name},
    {"a word across reads", std::string(510, ' ') + "demo\n", NAME_READ, "demo"},
    {"a mebibyte of blanks first", std::string(1 << 20, '\n') + "demo", NAME_READ, "demo"},
    {"255 bytes then a blank", long_name + " tail", NAME_READ, long_name},
    {"empty", "", NAME_MISSING, ""},
    {"blanks only", " \t\r\n\v\f \n", NAME_MISSING, ""},
    {"256 bytes", long_name + "x", NAME_TOO_LONG, ""},
    {"256 bytes after blanks", "\n  " + long_name + "x\n", NAME_TOO_LONG, ""},
    {"a zero byte in the word", std::string("de\0mo", 5), NAME_HAS_ZERO, ""},
    {"a zero byte after the word", std::string("demo \0x", 7), NAME_READ, "demo"},
    {"a zero byte first", std::string("\0demo", 5), NAME_HAS_ZERO, ""},
    {"a byte-order mark first",
     "\xEF\xBB\xBF"
     "demo\r\n",
     NAME_READ, "demo"},
    {"a byte-order mark, blanks, the name", "\xEF\xBB\xBF \n demo", NAME_READ, "demo"},
    {"a byte-order mark and 255 bytes", "\xEF\xBB\xBF" + long_name, NAME_READ, long_name},
    {"a byte-order mark alone", "\xEF\xBB\xBF", NAME_MISSING, ""},
    {"a byte-order mark after blanks",
     " \xEF\xBB\xBF"
     "demo",
     NAME_READ,
     "\xEF\xBB\xBF"
     "demo"},
    {"two byte-order marks",
     "\xEF\xBB\xBF\xEF\xBB\xBF"
     "demo",
     NAME_READ,
     "\xEF\xBB\xBF"
     "demo"},
    {"half a byte-order mark",
     "\xEF\xBB"
     "demo",
     NAME_READ,
     "\xEF\xBB"
     "demo"},
    {"half a byte-order mark alone", "\xEF\xBB", NAME_READ, "\xEF\xBB"},
    {"half a byte-order mark, a blank", "\xEF\xBB demo", NAME_READ, "\xEF\xBB"},
    {"a byte-order mark and a zero", std::string("\xEF\xBB\xBF\0", 4), NAME_HAS_ZERO, ""},
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as NameCase.
// Without it a failing row would be shown as raw bytes, not by its description.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.what;
}

class ReadName : public testing::TestWithParam<NameCase> {};

TEST_P(ReadName, TakesTheFirstWordWholeOrRefusesIt)
{
    const NameCase &c = GetParam();
    int conf = file_holding(c.conf);
    // One byte more than the function may use. The fill leaves no zero in the buffer, so the zero
    // that ends the name has to come from the call, and the '#' at index NAME_SIZE shows whether
    // the call wrote too far.
    char name[NAME_SIZE + 1];
    std::fill(name, name + sizeof name, '#');
    EXPECT_EQ(read_name_from(conf, name), c.status) << c.what;
    // After a refusal the buffer's contents are left open; only the guard byte is still checked.
    if (c.status == NAME_READ)
        EXPECT_EQ(std::string(name), c.name) << c.what;
    EXPECT_EQ(name[NAME_SIZE], '#') << "written past the name buffer: " << c.what;
    close(conf);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadName, testing::ValuesIn(name_cases));

// Read to the word's end, the file stands right after the blank that ends the
// name, and the next read takes the next word, as the name is taken.
TEST(ReadNameFrom, ReadToTheWordsEndLeavesTheNextWord)
{
    // `after` is the file's offset once the first name is read. In the second row the mark takes 3
    // bytes, the blanks 2, the word 2 and the blank that ends it 1, which makes 8. In "my\r\ngame"
    // only the \r is taken, so 3. With nothing after "my" there is no blank to take, and the
    // offset stays 2.
    const struct {
        std::string conf, name;
        off_t after;
        name_status next;
        std::string next_word;
    } cases[] = {
        {"my game\n", "my", 3, NAME_READ, "game"},
        {"\xEF\xBB\xBF  my  big game", "my", 8, NAME_READ, "big"},
        {"my\r\ngame", "my", 3, NAME_READ, "game"},
        {"my\n", "my", 3, NAME_MISSING, ""},
        {"my", "my", 2, NAME_MISSING, ""},
        {"my " + long_name + "x", "my", 3, NAME_TOO_LONG, ""},
    };
    for (const auto &c : cases) {
        int conf = file_holding(c.conf);
        char name[NAME_SIZE], next[NAME_SIZE];
        EXPECT_EQ(read_name_from(conf, name, true), NAME_READ) << c.conf;
        EXPECT_EQ(std::string(name), c.name) << c.conf;
        // A seek by 0 from the current place tells the offset without moving it, so the second
        // read below still starts where the first one stopped.
        EXPECT_EQ(lseek(conf, 0, SEEK_CUR), c.after) << c.conf;
        EXPECT_EQ(read_name_from(conf, next, true), c.next) << c.conf;
        if (c.next == NAME_READ)
            EXPECT_EQ(std::string(next), c.next_word) << c.conf;
        close(conf);
    }
}

// The name and the word after it from an open launcher.conf, as
// launcher-check reads them: no next word where the name is refused or none
// follows, or where the next one is refused itself.
TEST(ReadProgramNameFrom, GivesTheNameAndTheNextWordOrNone)
{
    // The status is the first word's alone: when the second word is too long or holds a zero byte,
    // the call still gives NAME_READ, with an empty next word.
    const struct {
        std::string conf;
        name_status status;
        std::string name, next_word;
    } cases[] = {
        {"my game\n", NAME_READ, "my", "game"},
        {"\xEF\xBB\xBFmy  big game", NAME_READ, "my", "big"},
        {"game\n", NAME_READ, "game", ""},
        {"my " + long_name + "x", NAME_READ, "my", ""},
        {"my " + std::string("ga\0me", 5), NAME_READ, "my", ""},
        {"\n\n", NAME_MISSING, "", ""},
        {long_name + "x next", NAME_TOO_LONG, "", ""},
    };
    for (const auto &c : cases) {
        int conf = file_holding(c.conf);
        char name[NAME_SIZE], next[NAME_SIZE];
        // Filled so that an empty next word must be written by the call. If no zero were written,
        // strnlen below would stop at the buffer's end and the comparison would fail on a row of
        // '#'.
        std::memset(next, '#', sizeof next);
        EXPECT_EQ(read_program_name_from(conf, name, next), c.status) << c.conf;
        if (c.status == NAME_READ)
            EXPECT_EQ(std::string(name), c.name) << c.conf;
        EXPECT_EQ(std::string(next, strnlen(next, sizeof next)), c.next_word) << c.conf;
        close(conf);
    }
}

// A read that fails refuses the name, even after part of a word was read.
TEST(ReadNameFrom, RefusesTheNameWhenAReadFails)
{
    // A pipe that is not to wait, whose writer is still there, fails (EAGAIN)
    // once it has given what it holds.
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    ASSERT_EQ(write(pipe_ends[1], "demo", 4), 4);
    // Without this the second read would wait for ever, as the write end stays open. Closing the
    // write end would not do either: the read would then meet the end of the file, and "demo"
    // would be a whole name.
    ASSERT_EQ(fcntl(pipe_ends[0], F_SETFL, O_NONBLOCK), 0);
    // A directory fails the first read (EISDIR).
    int directory = open("/", O_RDONLY | O_DIRECTORY);
    EXPECT_GE(directory, 0);
    const struct {
        const char *what;
        int conf;
    } cases[] = {{"a directory", directory}, {"a word cut by the error", pipe_ends[0]}};
    for (const auto &c : cases) {
        char name[NAME_SIZE];
        EXPECT_EQ(read_name_from(c.conf, name), NAME_UNREADABLE) << c.what;
    }
    close(directory);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
}

TEST(LogPath, IsTheNameAndTheSuffix)
{
    // A name that starts with a slash gets "./" in front, so its log lands below the current
    // directory and not at the root of the file system. Any other name is used as it stands.
    const struct {
        std::string name, log_path;
    } cases[] = {
        {"demo", "demo_launcher.log"},
        {"bin/demo", "bin/demo_launcher.log"},
        {"/opt/demo", ".//opt/demo_launcher.log"},
        {"/", ".//_launcher.log"},
        {long_name, long_name + "_launcher.log"},
    };
    for (const auto &c : cases) {
        char log_path[LOG_PATH_SIZE];
        log_path_for(c.name.c_str(), log_path);
        EXPECT_EQ(std::string(log_path), c.log_path);
    }
    char log_path[LOG_PATH_SIZE];
    log_path_for(long_name.c_str(), log_path);
    EXPECT_EQ(std::string(log_path).size(), 268u);
    // The longest result: 2 bytes for "./", 255 for the name and 13 for the suffix make 270, and
    // the closing zero needs one more.
    std::string slash_name = "/" + std::string(254, 'n');
    log_path_for(slash_name.c_str(), log_path);
    EXPECT_EQ(std::string(log_path), "./" + slash_name + "_launcher.log");
}

// Builds the program's environment from `received` in a table of `size`
// entries; gives the entries, or nothing when it does not fit.
std::optional<std::vector<std::string>> environment_from(std::vector<std::string> received,
                                                         size_t size)
{
    static char setting[] = "LD_LIBRARY_PATH=./Corvelane";
    std::vector<char *> given;
    given.reserve(received.size() + 1);
    for (auto &entry : received)
        given.push_back(entry.data());
    given.push_back(nullptr);
    // Every slot starts as the table's own address, a value that is not null and that no entry can
    // have. The slot past `size` is the guard, and the loop below ends only at a null that the
    // call itself stored.
    std::vector<char *> table(size + 1, reinterpret_cast<char *>(&table));
    if (!program_environment(given.data(), setting, table.data(), size))
        return std::nullopt;
    EXPECT_EQ(table[size], reinterpret_cast<char *>(&table)) << "written past the table";
    std::vector<std::string> entries;
    for (char **entry = table.data(); *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

TEST(ProgramEnvironment, SetsTheLibraryPathOnceAndKeepsTheRestInOrder)
{
    using entries = std::vector<std::string>;
    // `size` counts the closing null: two entries, the setting and the null fill a table of 4, and
    // a third entry is refused. Old settings are dropped before the count matters, so three
    // received entries, two of them settings, fit in 3. An entry matches by its name and the
    // equals sign, so a bare "LD_LIBRARY_PATH" is kept.
    const struct {
        const char *what;
        entries received;
        size_t size;
        std::optional<entries> given;
    } cases[] = {
        {"nothing received", {}, 4, entries{"LD_LIBRARY_PATH=./Corvelane"}},
        {"none set", {"A=1", "B=2"}, 8, entries{"A=1", "B=2", "LD_LIBRARY_PATH=./Corvelane"}},
        {"one set",
         {"A=1", "LD_LIBRARY_PATH=/x", "B=2"},
         8,
         entries{"A=1", "B=2", "LD_LIBRARY_PATH=./Corvelane"}},
        {"set three times",
         {"LD_LIBRARY_PATH=/x", "A=1", "LD_LIBRARY_PATH=", "LD_LIBRARY_PATH=/y"},
         8,
         entries{"A=1", "LD_LIBRARY_PATH=./Corvelane"}},
        {"names that only start alike",
         {"LD_LIBRARY_PATHS=/x", "LD_LIBRARY=/y", "LD_LIBRARY_PATH"},
         8,
         entries{"LD_LIBRARY_PATHS=/x", "LD_LIBRARY=/y", "LD_LIBRARY_PATH",
                 "LD_LIBRARY_PATH=./Corvelane"}},
        {"a table just large enough",
         {"A=1", "B=2"},
         4,
         entries{"A=1", "B=2", "LD_LIBRARY_PATH=./Corvelane"}},
        {"one entry too many", {"A=1", "B=2", "C=3"}, 4, std::nullopt},
        {"a table of one", {}, 1, std::nullopt},
        {"no table", {}, 0, std::nullopt},
        {"settings removed make room",
         {"LD_LIBRARY_PATH=/x", "A=1", "LD_LIBRARY_PATH=/y"},
         3,
         entries{"A=1", "LD_LIBRARY_PATH=./Corvelane"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(environment_from(c.received, c.size), c.given) << c.what;
}

// Runs each case from a directory of its own and comes back afterwards.
class ProgramPath : public testing::Test {
protected:
    void SetUp() override
    {
        root = make_temporary_directory("path");
        start = fs::current_path();
    }
    void TearDown() override
    {
        // Leaves the directory before it is removed. Otherwise the next test's SetUp would ask for
        // a current directory that no longer exists, and fs::current_path() would throw.
        fs::current_path(start);
        fs::remove_all(root);
    }
    // Enters a new directory whose absolute path is exactly `length` bytes long.
    std::string enter_directory_of(size_t length)
    {
        std::string path = directory_of(root, length);
        fs::current_path(path);
        return path;
    }
    std::string root;
    fs::path start;
};

TEST_F(ProgramPath, IsTheDirectoryASlashAndTheName)
{
    // None of these programs is made: the path is formed without looking for the file, and neither
    // a double slash nor ".." is tidied. At 60 bytes the longest row comes to 60 + 1 + 12 = 73,
    // well within the limit.
    std::string dir = enter_directory_of(60);
    const struct {
        std::string name, path;
    } cases[] = {
        {"demo", dir + "/demo"},
        {"bin/demo", dir + "/bin/demo"},
        {"/opt/demo", dir + "//opt/demo"},
        {"../up/./demo", dir + "/../up/./demo"},
    };
    for (const auto &c : cases) {
        char path[PROGRAM_PATH_SIZE];
        ASSERT_EQ(program_path_for(c.name.c_str(), path), PATH_FORMED) << c.name;
        EXPECT_EQ(std::string(path), c.path);
    }
}

TEST_F(ProgramPath, InTheRootDirectoryStartsWithTwoSlashes)
{
    fs::current_path("/");
    char path[PROGRAM_PATH_SIZE];
    ASSERT_EQ(program_path_for("demo", path), PATH_FORMED);
    EXPECT_EQ(std::string(path), "//demo");
}

TEST_F(ProgramPath, CannotBeMadeInADirectoryThatIsGone)
{
    std::string dir = enter_directory_of(60);
    // Linux lets an empty directory be removed while a process stands in it; asking for the
    // current directory then fails, which is the case wanted here.
    fs::remove(dir);
    char path[PROGRAM_PATH_SIZE];
    EXPECT_EQ(program_path_for("demo", path), PATH_NO_DIRECTORY);
}

TEST_F(ProgramPath, HoldsAtMost99Bytes)
{
    const struct {
        size_t directory, name;
        path_status status;
    } cases[] = {
        {60, 38, PATH_FORMED},   // 99 bytes
        {60, 39, PATH_TOO_LONG}, // 100 bytes
        {98, 1, PATH_TOO_LONG},  // the directory fits, the path does not
        {99, 1, PATH_TOO_LONG},  // the directory and its zero fill the buffer
        {100, 1, PATH_TOO_LONG}, // the directory alone does not fit
        {300, 1, PATH_TOO_LONG},
    };
    for (const auto &c : cases) {
        std::string dir = enter_directory_of(c.directory);
        std::string name(c.name, 'p');
        // The extra byte is a guard. It is checked after refusals too, since a directory that does
        // not fit is where a write past the end would be likeliest.
        char path[PROGRAM_PATH_SIZE + 1];
        path[PROGRAM_PATH_SIZE] = '#';
        ASSERT_EQ(program_path_for(name.c_str(), path), c.status)
            << c.directory << " + 1 + " << c.name;
        if (c.status == PATH_FORMED)
            EXPECT_EQ(std::string(path), dir.append("/").append(name));
        EXPECT_EQ(path[PROGRAM_PATH_SIZE], '#') << "written past the path buffer";
    }
}

} // namespace
