/*
 * Checks a game directory on the PC and adds each result to a report as a note, warning or error.
 * check_game_directory drives the rest: it finds launcher.conf, reads the program's name as the
 * launcher does, examines that program file, then follows the needed libraries from it through
 * Corvelane/. Names are looked up as FAT would find them, and the spelling found is what later
 * steps open and report. A library_search carries the names met by the library walk to the checks
 * of the directory's other files and of its twins, so the walk must run first. A finding seldom
 * ends the run, so one pass can report several problems.
 */
#include "game_check.h"

#include "architecture.h"
#include "fat_names.h"
#include "file_reads.h"
#include "launch_settings.h"
#include "program_check.h"
#include "start_failure.h"
#include "system_libraries.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <set>
#include <vector>

namespace {

const char settings_file[] = "launcher.conf";
/* The launcher's LD_LIBRARY_PATH, below the directory it starts the game in. */
const char library_directory[] = "Corvelane";
const char parent_name[] = "..";

enum {
    /* Words past the name are looked for this far into launcher.conf. */
    SETTINGS_READ_LIMIT = 4096,
    /* The libraries followed from the program, its own and theirs. */
    LIBRARIES_LIMIT = 256
};

// It has no full stop, so that callers can end a sentence with it or join it after ", and ".
const char copy_the_file[] =
    "it is a symbolic link, which FAT cannot hold: copy the file itself in its place "
    "(cp -L)";

enum file_kind { FILE_MISSING, FILE_REGULAR, FILE_DIRECTORY, FILE_LINK, FILE_OTHER };

// With `follow` a link is judged by its target, so FILE_LINK comes back only without it. A link
// whose target is gone is FILE_LINK when not followed and FILE_MISSING when followed. Every
// failure of stat or lstat counts as missing, a directory that may not be searched included.
file_kind kind_of(const std::string &path, bool follow)
{
    struct stat status;
    if ((follow ? stat(path.c_str(), &status) : lstat(path.c_str(), &status)) != 0)
        return FILE_MISSING;
    if (S_ISLNK(status.st_mode))
        return FILE_LINK;
    if (S_ISREG(status.st_mode))
        return FILE_REGULAR;
    return S_ISDIR(status.st_mode) ? FILE_DIRECTORY : FILE_OTHER;
}

/* The names in a directory, sorted; none when it cannot be read. */
std::vector<std::string> entries_of(const std::string &directory)
{
    std::vector<std::string> names;
    std::error_code failed;
    // The overloads that take an error code are used, so an unreadable directory ends the loop
    // instead of throwing. Names gathered before a failure are kept.
    for (std::filesystem::directory_iterator entry(directory, failed), end; !failed && entry != end;
         entry.increment(failed))
        names.push_back(entry->path().filename().string());
    // The system gives entries in no fixed order. Sorting keeps the findings, and the twin that
    // locate_on_fat picks, the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// The names between the slashes, less empty ones and ".": "./data//game/" gives "data" and "game".
// A ".." is kept, since check_name_as_path looks for it. An empty path gives no names.
std::vector<std::string> split_path(const std::string &path)
{
    std::vector<std::string> names;
    for (size_t at = 0; at <= path.size();) {
        size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        if (end > at && path.compare(at, end - at, ".") != 0)
            names.push_back(path.substr(at, end - at));
        // After the last name this steps past path.size(), which ends the loop; a path that ends
        // in '/' takes one more turn with an empty name, which is dropped.
        at = end + 1;
    }
    return names;
}

/* A path below a directory as FAT finds it, which takes a name in any case. */
struct located {
    // False as soon as one name of the path is missing. `relative` is filled in even then, with
    // the missing names as they were asked for, so callers must look here before they trust it.
    bool found;
    std::string relative; /* the names as found, joined by '/' */
    bool by_case;         /* a name found only in another case */
};

// Walks the path name by name, each looked up in the directory found so far. With "data/Game" on
// the PC, the path "Data/game" gives "data/Game" and by_case set. A spelling that matches exactly
// is taken before a twin in another case.
located locate_on_fat(const std::string &directory, const std::string &relative)
{
    located at = {true, "", false};
    for (const std::string &name : split_path(relative)) {
        std::string here = at.relative.empty() ? "" : at.relative + "/";
        std::string parent = directory + "/";
        parent += here;
        std::string taken = name;
        // The link itself is looked at, not its target, so that a broken link still counts as
        // found and can be reported as a link.
        if (kind_of(parent + name, false) == FILE_MISSING) {
            std::vector<std::string> names = entries_of(parent);
            auto twin = std::find_if(names.begin(), names.end(), [&](const std::string &n) {
                return fat_folded(n) == fat_folded(name);
            });
            if (twin == names.end())
                at.found = false;
            else {
                taken = *twin;
                at.by_case = true;
            }
        }
        // Goes on after a missing name too: entries_of gives nothing for a directory that is not
        // there, so the names below it stay as asked and the whole path can still be shown.
        at.relative = here + taken;
    }
    return at;
}

std::string in_quotes(const std::string &text)
{
    return "\"" + text + "\"";
}

/* `words` as a sentence of their own. */
std::string sentence(std::string words)
{
    if (!words.empty())
        words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
    return words + ".";
}

/* A library's fault, then what to do as a sentence of its own and `besides`
   after it; where the fault says what to do itself, `besides` follows it. */
std::string with_remedy(const std::string &fault, const std::string &remedy,
                        const std::string &besides = "")
{
    // For example, the fault "it is X", the remedy "copy Y" and `besides` ", or leave it out" give
    // "it is X. Copy Y, or leave it out."; without the remedy they give "it is X, or leave it
    // out."
    if (remedy.empty())
        return fault + besides + ".";
    return fault + ". " + sentence(remedy + besides);
}

// Lets a line written for the launcher's log stand inside a longer finding. At most one newline
// goes, and only from the end.
std::string without_newline(std::string line)
{
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

// The cast is needed because isspace is undefined for negative values, which the bytes of a UTF-8
// name have where char is signed.
bool is_blank(char c)
{
    /* The blanks that end the name, as the C locale's isspace sees them. */
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

/* The words of launcher.conf after its first, `name`. */
std::vector<std::string> words_after(const std::string &bytes, const std::string &name)
{
    // rfind from position 0 can match only at the very start, which makes this a test for a
    // prefix.
    size_t at = bytes.rfind(byte_order_mark, 0) == 0 ? BYTE_ORDER_MARK_LENGTH : 0;
    while (at < bytes.size() && is_blank(bytes[at]))
        ++at;
    // Jumps over the name by its length alone, so `name` must be the first word of these same
    // bytes. For "game -x 2" the walk resumes at the blank before "-x" and gives "-x" and "2".
    at += name.size();
    std::vector<std::string> words;
    while (at < bytes.size()) {
        while (at < bytes.size() && is_blank(bytes[at]))
            ++at;
        size_t end = at;
        while (end < bytes.size() && !is_blank(bytes[end]))
            ++end;
        if (end > at)
            words.push_back(bytes.substr(at, end - at));
        at = end;
    }
    return words;
}

/* The first line of launcher.conf, less a byte-order mark and the blanks
   around it: a file name with a blank in it, written whole. */
std::string first_line(const std::string &bytes)
{
    // The mark is skipped here as in words_after, or it would stick to the front of the file name.
    size_t at = bytes.rfind(byte_order_mark, 0) == 0 ? BYTE_ORDER_MARK_LENGTH : 0;
    size_t end = bytes.find('\n', at);
    std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // A carriage return is a blank too, so a line saved with Windows line ends loses it here: "
    // My Game \r\n" comes out as "My Game".
    while (!line.empty() && is_blank(line.back()))
        line.pop_back();
    size_t start = 0;
    while (start < line.size() && is_blank(line[start]))
        ++start;
    return line.substr(start);
}

// The advice that follows the launcher's own failure line. The default serves NAME_UNREADABLE,
// which check_settings passes for a file it could not open or read.
std::string settings_read_action(name_status status)
{
    switch (status) {
    case NAME_MISSING:
        return "Write the game's file name in it.";
    case NAME_TOO_LONG:
        return "Give the game a file name of at most 255 bytes, and write that.";
    case NAME_HAS_ZERO:
        return "Save it as UTF-8 or ASCII text: a file saved as UTF-16 (\"Unicode\") holds "
               "zero bytes.";
    default:
        return "Make it a plain text file that holds the game's file name.";
    }
}

// A warning and not an error, since the launcher still has a name to start: its first word.
// Nothing is added when that word stands alone in the file.
void check_following_words(const std::string &directory, const std::string &bytes,
                           const std::string &name, const std::string &subject, report &to)
{
    std::vector<std::string> words = words_after(bytes, name);
    if (words.empty())
        return;
    std::string text = "only its first word, " + in_quotes(name) +
                       ", is read: " + in_quotes(words[0]) +
                       (words.size() > 1 ? " and the words after it are" : " after it is") +
                       " not, since a name cannot hold blanks and no arguments can be given";
    std::string whole = first_line(bytes);
    if (whole != name && kind_of(directory + "/" + whole, true) != FILE_MISSING)
        text += ". Rename " + in_quotes(whole) + " to a name without blanks, and write that here.";
    add(to, WARNING, subject, text);
}

/* The program's name in launcher.conf, and the word after it, as the launcher
   reads them. */
struct program_name {
    std::string name, next_word;
};

/* Reads the program's name from launcher.conf as the launcher reads it; false
   when there is none to check. */
bool check_settings(const std::string &directory, const std::string &subject, report &to,
                    program_name &named)
{
    std::string path = directory + "/" + subject;
    // The link is reported but does not end the check; the file it leads to is still opened and
    // read below.
    if (kind_of(path, false) == FILE_LINK)
        add(to, ERROR, subject, std::string(copy_the_file) + ".");
    int conf = open_regular_file(path.c_str());
    if (conf < 0) {
        file_kind kind = kind_of(path, true);
        add(to, ERROR, subject,
            without_newline(name_failure_line(NAME_UNREADABLE)) + ": " +
                (kind == FILE_DIRECTORY ? "it is a directory"
                 : kind == FILE_OTHER   ? "it is not a regular file"
                                        : std::strerror(errno)) +
                ". " + settings_read_action(NAME_UNREADABLE));
        return false;
    }
    // The launcher's reader gives the name and one word after it, so the start of the file is read
    // here as well, for the byte-order mark and the further words.
    std::string bytes(SETTINGS_READ_LIMIT, '\0');
    size_t length = 0;
    bool read =
        read_up_to(conf, reinterpret_cast<unsigned char *>(bytes.data()), bytes.size(), length);
    // Cuts off the zero bytes that were not filled by the read; they are not blanks and would
    // otherwise be taken for a word.
    bytes.resize(length);
    char read_name[NAME_SIZE], next_word[NAME_SIZE];
    // The read above moved the file's position, so it must go back to the start before the name is
    // read from the same descriptor. If either step fails, the file counts as unreadable.
    name_status status = read && lseek(conf, 0, SEEK_SET) == 0
                             ? read_program_name_from(conf, read_name, next_word)
                             : NAME_UNREADABLE;
    close(conf);
    // Reported before the status is looked at, so that the note also stands beside a name that
    // could not be read.
    if (bytes.rfind(byte_order_mark, 0) == 0)
        add(to, NOTE, subject,
            "it starts with a byte-order mark, as Windows editors save it; the launcher skips "
            "it");
    if (status != NAME_READ) {
        add(to, ERROR, subject,
            without_newline(name_failure_line(status)) + ". " + settings_read_action(status));
        return false;
    }
    // Set only on the way to returning true; after false the caller's `named` is as it was.
    named = {read_name, next_word};
    check_following_words(directory, bytes, named.name, subject, to);
    return true;
}

/* A name that is a path: the launcher takes it below its directory, as it
   takes every name. */
void check_name_as_path(const std::string &name, const std::string &device_path,
                        const std::string &subject, report &to)
{
    std::vector<std::string> names = split_path(name);
    // The name must not be empty, since front() needs a character. The cases exclude each other in
    // this order: an absolute path that also holds ".." gets the first finding only.
    if (name.front() == '/')
        add(to, WARNING, subject,
            "the name is an absolute path, but the launcher takes every name below its own "
            "directory: it starts " +
                device_path + ". Write the game's file name as it stands in this directory.");
    else if (std::find(names.begin(), names.end(), parent_name) != names.end())
        add(to, WARNING, subject,
            "the name leaves this directory through \"..\": the card must then hold the game "
            "where the path leads, and its log is written there");
    else if (name.find('/') != std::string::npos) {
        char log_path[LOG_PATH_SIZE];
        log_path_for(name.c_str(), log_path);
        add(to, NOTE, subject,
            std::string("the name is a path below this directory: the game starts in this "
                        "directory, with this Corvelane/, and its log is ") +
                log_path);
    }
    // Tested name by name, whichever case applied above: the slash between them is no fault of a
    // name, and the finding can quote just the part to rename, as "a:b" in "games/a:b".
    for (const std::string &part : names)
        if (std::string refused = fat_refusal(part); !refused.empty())
            add(to, ERROR, subject,
                "FAT refuses the name " + in_quotes(part) + ": it holds " + refused +
                    ". Rename it, and write the new name in launcher.conf.");
}

/* The program path holds the directory, "/" and the name, in 99 bytes. */
void check_program_path(const std::string &device_dir, const std::string &name,
                        const std::string &subject, report &to)
{
    std::string path = device_dir + "/" + name;
    // One byte of the launcher's buffer goes to the closing zero. A path of exactly this length
    // still passes; one byte longer is reported as "1 byte" too many.
    size_t most = PROGRAM_PATH_SIZE - 1;
    if (path.size() <= most) {
        add(to, NOTE, subject,
            "the launcher starts it as " + path + ", " + std::to_string(path.size()) + " of the " +
                std::to_string(most) + " bytes a program path may have");
        return;
    }
    // The format and the texts put into it are counted whole, and the 16 bytes more leave room for
    // the digits of the length and the closing zero. An unsigned of 32 bits has at most 10 digits.
    std::vector<char> line(path.size() + std::strlen(path_too_long_format) +
                           std::strlen(path_too_long) + std::strlen(shorter_path) + 16);
    (void)std::snprintf(line.data(), line.size(), path_too_long_format, path_too_long, path.c_str(),
                        static_cast<unsigned>(path.size()), shorter_path);
    add(to, ERROR, subject,
        without_newline(line.data()) + ", nearer the card's root, or give it a shorter name: " +
            counted(static_cast<long>(path.size() - most), "byte") + " too many.");
}

/* Twins are an error where one of them is a file the game needs. */
void check_twins(const std::string &directory, const std::string &shown,
                 const std::set<std::string> &needed, report &to)
{
    // One finding for each group, under its first name in sorted order. `shown` is put before that
    // name, and `needed` holds bare names of this directory, spelled as they stand on the PC. With
    // "Game" and "game" present and "Game" needed, the finding is an error that quotes both.
    for (const auto &group : fat_twins(entries_of(directory))) {
        std::string names;
        bool needs_one = false;
        for (const std::string &name : group) {
            names += (names.empty() ? "" : " and ") + in_quotes(name);
            needs_one = needs_one || needed.count(name) > 0;
        }
        add(to, needs_one ? ERROR : WARNING, shown + group.front(),
            "FAT takes " + names +
                " for one name, since it ignores case: the card keeps one of them. Rename the "
                "others.");
    }
}

/* On the card's FAT every file may be run, but not so on a PC, where a
   packager tries the game first. */
void check_execute_permission(const std::string &path, report &to, const std::string &subject)
{
    if (!is_not_marked_executable(path.c_str()))
        return;
    char reason[REASON_SIZE];
    // The reason is asked for with EACCES, the error that execve gives for a file without execute
    // permission, so the note can quote it.
    failure_reason(path.c_str(), EACCES, reason);
    add(to, NOTE, subject,
        std::string("it is not marked executable: on the card's FAT every file may be run, but on "
                    "a PC the start fails with \"") +
            reason + "\". To try it there, mark it executable (chmod +x).");
}

/* The program file as the system meets it: missing, not a file it can start,
   the launcher itself, or read for what it is. */
program_facts check_program(const std::string &directory, const program_name &named,
                            const located &program, const check_options &options, report &to)
{
    const std::string &name = named.name;
    // Returned wherever the program cannot be examined. It names no libraries, so check_libraries
    // then has nothing to follow.
    program_facts none = {ABI_UNKNOWN, {}};
    std::string device_path = device_directory(options.at) + "/" + name;
    // Findings use the spelling on the PC where the file was found, and the one in launcher.conf
    // where it was not.
    std::string subject = program.found ? program.relative : name;
    std::string path = directory + "/" + program.relative;
    if (program.found && program.by_case)
        add(to, NOTE, subject,
            "on the card FAT finds it for " + in_quotes(name) +
                ", since it ignores case; a PC does not");
    if (program.found && kind_of(path, false) == FILE_LINK)
        add(to, ERROR, subject, std::string(copy_the_file) + ".");
    // Here the link is followed, so a link to nothing is reported twice: as a link above and as a
    // missing program below.
    file_kind kind = program.found ? kind_of(path, true) : FILE_MISSING;
    if (kind == FILE_MISSING) {
        char hint[HINT_SIZE];
        missing_program_hint(name.c_str(), named.next_word.c_str(), hint);
        add(to, ERROR, subject,
            failed_start_line(device_path, std::string(std::strerror(ENOENT)) +
                                               (hint[0] != '\0' ? " " : "") + hint) +
                ". Copy the game here under this name, or write the game's file name in "
                "launcher.conf.");
        return none;
    }
    // execve refuses a directory or another file that is not regular with EACCES, hence that error
    // for the reason.
    if (kind != FILE_REGULAR) {
        char reason[REASON_SIZE];
        failure_reason(path.c_str(), EACCES, reason);
        add(to, ERROR, subject,
            failed_start_line(device_path, reason) + ". Name the game's program file in "
                                                     "launcher.conf.");
        return none;
    }
    int file = open_regular_file(path.c_str());
    if (file < 0) {
        add(to, ERROR, subject,
            "it cannot be read here: " + std::string(std::strerror(errno)) +
                ". Make it readable, then check again.");
        return none;
    }
    // Must come before the checks of the program file: a launcher would be examined there as if it
    // were the game.
    if (is_a_launcher(file)) {
        close(file);
        add(to, ERROR, subject,
            failed_start_line(device_path, launcher_itself) +
                ". launcher.conf names a launcher, which starts nothing: write the game's file "
                "name there.");
        return none;
    }
    check_execute_permission(path, to, subject);
    program_facts facts = check_program_file(file, subject, device_path, options.held_to, to);
    close(file);
    return facts;
}

// The state of the library checks. check_needed adds to `met` as the walk goes on;
// check_library_directory and the twins check read it afterwards.
struct library_search {
    std::string directory;     /* Corvelane/ on the PC */
    std::string shown;         /* as the findings name it, "Corvelane/" */
    std::string program_path;  /* the program's path on the device, as its loader names it */
    std::set<std::string> met; /* the names found there */
};

/* A library found, as the findings name it, and the libraries it needs. */
struct found_library {
    std::string subject;
    std::vector<std::string> needed;
};

/* One library that `needer` needs. */
found_library check_needed(library_search &search, const std::string &name,
                           const std::string &needer, arm_abi abi, const target &held_to,
                           report &to)
{
    // The loader does not search LD_LIBRARY_PATH for a name that holds a slash, so Corvelane/ is
    // not searched either, and the walk goes no further from it.
    if (name.find('/') != std::string::npos) {
        add(to, NOTE, needer,
            "it needs " + name + " by a path, which the loader takes as it stands");
        return {name, {}};
    }
    located library = locate_on_fat(search.directory, name);
    // A missing part of the C library is only a note, as the system normally brings it. Any other
    // missing library gets the warning below, with the lines the log would show.
    if (!library.found && is_c_library_part(name)) {
        add(to, NOTE, needer,
            "it needs " + name + ", which is not in " + search.shown +
                ": the device's system must have it");
        return {name, {}};
    }
    if (!library.found) {
        add(to, WARNING, needer,
            "it needs " + name + ", which is neither in " + search.shown +
                " nor a part of the C library: unless the device's system has it, the loader "
                "stops the game before it starts, and the log says \"" +
                missing_library_line(search.program_path, name) + "\", then \"" +
                exit_end_line(missing_library_status) + "\". Copy it into " + search.shown + ".");
        return {name, {}};
    }
    // Entered before the file is examined, so that a faulty library is reported here, with who
    // needs it, and not again by check_library_directory. The spelling found is stored, since that
    // is what entries_of gives there.
    search.met.insert(library.relative);
    std::string subject = search.shown + library.relative;
    std::string path = search.directory + "/" + library.relative;
    std::string needs = needer + " needs it" +
                        (library.by_case ? " as " + name + ", which FAT finds in any case" : "");
    if (std::string refused = fat_refusal(library.relative); !refused.empty())
        add(to, ERROR, subject, needs + ", and FAT refuses its name: it holds " + refused + ".");
    if (kind_of(path, false) == FILE_LINK)
        add(to, ERROR, subject, needs + ", and " + copy_the_file + ".");
    int file = open_regular_file(path.c_str());
    if (file < 0) {
        add(to, ERROR, subject,
            needs + ", and it is not a regular file that can be read. Copy the library itself "
                    "here.");
        return {subject, {}};
    }
    library_facts facts = examine_library(file, abi, held_to);
    close(file);
    if (!facts.fault.empty())
        add(to, ERROR, subject, needs + ", and " + with_remedy(facts.fault, facts.remedy));
    else
        add(to, NOTE, subject, needs + ": " + facts.kind);
    // What the library needs is handed on even when it has a fault, so one run can also report on
    // the libraries behind it.
    return {subject, facts.needed};
}

/* The program's libraries, and theirs, each once. */
void check_libraries(library_search &search, const program_facts &program,
                     const std::string &program_subject, const target &held_to, report &to)
{
    /* Each name with who needs it. */
    std::deque<std::pair<std::string, std::string>> waiting;
    // Puts names at the back of the queue, which makes the walk go level by level: the program's
    // own libraries come before those that they need.
    auto wait_for = [&waiting](const std::vector<std::string> &names, const std::string &needer) {
        std::transform(names.begin(), names.end(), std::back_inserter(waiting),
                       [&needer](const std::string &name) { return std::make_pair(name, needer); });
    };
    wait_for(program.needed, program_subject);
    std::set<std::string> seen;
    // Libraries may need each other in a circle; `seen` ends that, and the limit bounds the number
    // of different names followed.
    while (!waiting.empty() && seen.size() < LIBRARIES_LIMIT) {
        // Copied out of the queue, because pop_front destroys the pair.
        auto [name, needer] = waiting.front();
        waiting.pop_front();
        // If the program needs a and b, and a needs b and c, the queue runs a, b, b, c: b is
        // reported once, as needed by the program, and its second turn is skipped. Names are
        // compared exactly, case included.
        if (!seen.insert(name).second)
            continue;
        found_library found = check_needed(search, name, needer, program.abi, held_to, to);
        wait_for(found.needed, found.subject);
    }
}

/* What else Corvelane/ holds: the card takes no links, and a loader no file
   that is no ARM library. */
void check_library_directory(const library_search &search, arm_abi abi, const target &held_to,
                             report &to)
{
    // Gives no findings when the directory is missing, since entries_of is then empty. The
    // findings here are warnings where check_needed gives errors, as the walk from the program did
    // not reach these files.
    for (const std::string &name : entries_of(search.directory)) {
        if (search.met.count(name) > 0)
            continue;
        std::string path = search.directory + "/" + name;
        std::string subject = search.shown + name;
        if (std::string refused = fat_refusal(name); !refused.empty())
            add(to, WARNING, subject,
                "FAT refuses its name: it holds " + refused + ". Rename it or leave it out.");
        file_kind kind = kind_of(path, false);
        if (kind == FILE_DIRECTORY)
            continue;
        if (kind == FILE_LINK) {
            add(to, WARNING, subject, std::string(copy_the_file) + ".");
            continue;
        }
        int file = open_regular_file(path.c_str());
        if (file < 0) {
            add(to, WARNING, subject,
                "it is not a regular file that can be read. Leave it out of " + search.shown + ".");
            continue;
        }
        // Only a fault is reported; a sound library that nothing named passes without a note.
        library_facts facts = examine_library(file, abi, held_to);
        close(file);
        if (!facts.fault.empty())
            add(to, WARNING, subject,
                with_remedy(facts.fault, facts.remedy, ", or leave it out of " + search.shown));
    }
}

bool is_readable_directory(const std::string &directory, std::string &why)
{
    // Opening the directory tests the permission to read it, which its mere existence would not
    // show.
    DIR *listing = opendir(directory.c_str());
    if (listing == nullptr) {
        why = "cannot read " + directory + ": " + std::strerror(errno);
        return false;
    }
    closedir(listing);
    return true;
}

std::string last_name(const std::string &path)
{
    std::vector<std::string> names = split_path(path);
    return names.empty() ? "" : names.back();
}

std::string first_name(const std::string &path)
{
    std::vector<std::string> names = split_path(path);
    return names.empty() ? "" : names.front();
}

// Empty for a name without a slash, which tells the caller that the program lies in the game
// directory itself: "data/Game" gives "data", "Game" gives "".
std::string directory_part(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

} // namespace

bool check_game_directory(const check_options &options, report &to, std::string &why)
{
    const std::string &directory = options.directory;
    if (!is_readable_directory(directory, why))
        return false;
    // Without launcher.conf in some case this is no game directory, and the run ends with `why`
    // and no findings.
    located conf = locate_on_fat(directory, settings_file);
    if (!conf.found) {
        why = directory +
              " holds no launcher.conf: it is no game directory for the launcher. Unpack the "
              "card zip into it, and write the game's file name in launcher.conf.";
        return false;
    }
    if (conf.by_case)
        add(to, NOTE, conf.relative,
            "on the card FAT finds it for launcher.conf, since it ignores case");
    program_name named;
    // Stays so when launcher.conf gives no name. The files in Corvelane/ are still checked then,
    // against an unknown ABI.
    program_facts program = {ABI_UNKNOWN, {}};
    std::set<std::string> needed_here = {conf.relative};
    std::string program_subject;
    if (check_settings(directory, conf.relative, to, named)) {
        const std::string &name = named.name;
        std::string device_path = device_directory(options.at) + "/" + name;
        check_name_as_path(name, device_path, name, to);
        check_program_path(device_directory(options.at), name, name, to);
        located found = locate_on_fat(directory, name);
        program = check_program(directory, named, found, options, to);
        program_subject = found.found ? found.relative : name;
        // Only the first name of the path lies in this directory: for "data/Game" a twin of "data"
        // is an error here, while a twin of "Game" is looked for in "data" below.
        needed_here.insert(first_name(found.relative));
        std::string program_directory = directory_part(found.relative);
        if (!program_directory.empty())
            check_twins(directory + "/" + program_directory, program_directory + "/",
                        {last_name(found.relative)}, to);
    }
    check_twins(directory, "", needed_here, to);
    // `found` need not be tested: for a missing directory `relative` is the name as asked, so each
    // library looked for there is reported as missing from it.
    located libraries = locate_on_fat(directory, library_directory);
    library_search search = {directory + "/" + libraries.relative,
                             libraries.relative + "/",
                             device_directory(options.at) + "/" + named.name,
                             {}};
    // Must run before the two calls after it: they read search.met, which this fills. Otherwise
    // needed libraries would be examined a second time and their twins would count as warnings.
    check_libraries(search, program, program_subject, options.held_to, to);
    check_library_directory(search, program.abi, options.held_to, to);
    check_twins(search.directory, search.shown, search.met, to);
    // True means only that the directory was checked; whether something would stop the game is
    // told by the findings in `to`.
    return true;
}
