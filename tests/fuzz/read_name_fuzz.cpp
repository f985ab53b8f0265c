// Any bytes three ways. As launcher.conf: the name read must be the first word,
// whole, or be refused for the right reason, and the paths made from it must be
// exact. As a program file: the interpreter read must be the one that a plain
// reading of the ELF or "#!" rules finds, or none. As an environment: the
// program's must be the received one less its library paths, plus one.
#include "interpreter.h"
#include "launch_settings.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

bool is_blank(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const std::string byte_order_mark = "\xEF\xBB\xBF";

// The rules, written out plainly: skip a byte-order mark at the very start, skip
// blanks, take bytes up to a blank or the end; a zero byte or a 256th byte in
// the word refuses it.
name_status expected_name(const uint8_t *data, size_t size, std::string &name)
{
    size_t at = 0;
    if (std::string(reinterpret_cast<const char *>(data), std::min<size_t>(size, 3)) ==
        byte_order_mark)
        at = 3;
    while (at < size && is_blank(data[at]))
        ++at;
    if (at == size)
        return NAME_MISSING;
    for (size_t length = 0; at + length < size && !is_blank(data[at + length]); ++length) {
        if (data[at + length] == 0)
            return NAME_HAS_ZERO;
        if (length == NAME_SIZE - 1)
            return NAME_TOO_LONG;
    }
    size_t end = at;
    while (end < size && !is_blank(data[end]))
        ++end;
    name.assign(reinterpret_cast<const char *>(data) + at, end - at);
    return NAME_READ;
}

// An unsigned field of `size` bytes at `at`, if the data holds it.
std::optional<uint64_t> field_at(const std::string &data, uint64_t at, size_t size, bool big)
{
    if (at > data.size() || data.size() - at < size)
        return std::nullopt;
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value = (value << 8) | uint8_t(data[at + (big ? i : size - 1 - i)]);
    return value;
}

// The interpreter rules, written out plainly: the first PT_INTERP of an ELF
// file whose headers and path lie whole within the first 2 GiB and the data,
// its path of 2 to 256 bytes ending in a zero; or the first word of a "#!" line
// that ends within its first 256 bytes.
using found_interpreter = std::pair<interpreter_kind, std::string>;

found_interpreter none()
{
    return {NO_INTERPRETER, ""};
}

found_interpreter expected_interpreter(const std::string &data)
{
    const uint64_t limit = 0x7fffffff;
    if (data.rfind("#!", 0) == 0) {
        std::string line = data.substr(0, 256);
        size_t at = line.find_first_not_of(" \t", 2);
        if (at == std::string::npos)
            return none();
        size_t end = line.find_first_of(std::string(" \t\n\0", 4), at);
        if (end == at || (end == std::string::npos && line.size() == 256))
            return none();
        return {SCRIPT_INTERPRETER, line.substr(at, end == std::string::npos ? end : end - at)};
    }
    if (data.size() < 16 ||
        data.rfind("\x7f"
                   "ELF",
                   0) != 0 ||
        (data[4] != 1 && data[4] != 2) || (data[5] != 1 && data[5] != 2))
        return none();
    bool wide = data[4] == 2, big = data[5] == 2;
    size_t word = wide ? 8 : 4, entry = wide ? 56 : 32;
    if (data.size() < (wide ? 64u : 52u))
        return none();
    auto headers = field_at(data, wide ? 32 : 28, word, big);
    auto entry_size = field_at(data, wide ? 54 : 42, 2, big);
    auto count = field_at(data, wide ? 56 : 44, 2, big);
    if (*headers > 0xffffffff || *entry_size != entry || *count > 256)
        return none();
    for (uint64_t i = 0; i < *count; ++i) {
        uint64_t at = *headers + i * entry;
        auto type = field_at(data, at, 4, big);
        if (at > limit || at + entry > data.size())
            return none();
        if (*type != 3)
            continue;
        auto offset = field_at(data, at + (wide ? 8 : 4), word, big);
        auto size = field_at(data, at + (wide ? 32 : 16), word, big);
        if (*offset > 0xffffffff || *size > 0xffffffff || *size < 2 || *size > 256 ||
            *offset > limit || *offset + *size > data.size() || data[*offset + *size - 1] != 0 ||
            data[*offset] == 0)
            return none();
        return {ELF_LOADER, std::string(data.c_str() + *offset)};
    }
    return none();
}

void check(bool holds, const char *rule)
{
    if (!holds) {
        std::fprintf(stderr, "broken rule: %s\n", rule);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int conf = memfd_create("launcher.conf", 0);
    check(conf >= 0 && ftruncate(conf, 0) == 0 && lseek(conf, 0, SEEK_SET) == 0,
          "the settings file can be made");
    check(write(conf, data, size) == ssize_t(size) && lseek(conf, 0, SEEK_SET) == 0,
          "the settings file can be written");
    // Exactly the launcher's buffer, so that a byte written past it is caught.
    char *name = static_cast<char *>(std::malloc(NAME_SIZE));
    name_status status = read_name_from(conf, name);

    std::string expected;
    check(status == expected_name(data, size, expected), "the status follows the rules");
    if (status == NAME_READ) {
        check(std::string(name) == expected, "the name is the first word, whole");

        char log_path[LOG_PATH_SIZE];
        log_path_for(name, log_path);
        check(std::string(log_path) ==
                  (expected[0] == '/' ? "./" : "") + expected + "_launcher.log",
              "the log path is the name and the suffix, relative to the current directory");

        char cwd[4096];
        check(getcwd(cwd, sizeof cwd) != nullptr, "the current directory can be read");
        std::string full = std::string(cwd) + "/" + expected;
        char *program_path = static_cast<char *>(std::malloc(PROGRAM_PATH_SIZE));
        path_status made = program_path_for(name, program_path);
        if (full.size() <= PROGRAM_PATH_SIZE - 1)
            check(made == PATH_FORMED && full == program_path, "a path that fits is made exactly");
        else
            check(made == PATH_TOO_LONG, "a path that does not fit is refused");
        std::free(program_path);
    }
    std::free(name);

    std::string bytes(reinterpret_cast<const char *>(data), size);
    check(ftruncate(conf, 0) == 0 && lseek(conf, 0, SEEK_SET) == 0 &&
              write(conf, data, size) == ssize_t(size) && lseek(conf, 0, SEEK_SET) == 0,
          "the program file can be written");
    char *interpreter = static_cast<char *>(std::malloc(INTERPRETER_SIZE));
    interpreter_kind kind = read_interpreter(conf, interpreter);
    auto expected_kind = expected_interpreter(bytes);
    check(kind == expected_kind.first, "the interpreter's kind follows the rules");
    if (kind != NO_INTERPRETER)
        check(expected_kind.second == interpreter, "the interpreter is read exactly");
    std::free(interpreter);

    // The first byte sizes the table; the rest are entries, one a line.
    size_t table_size = size > 0 ? data[0] : 0;
    std::vector<std::string> received, kept;
    std::istringstream lines(size > 0 ? bytes.substr(1) : "");
    for (std::string line; std::getline(lines, line);) {
        line.resize(std::min(line.size(), line.find('\0'))); // as the C string it is
        received.push_back(line);
        if (line.rfind("LD_LIBRARY_PATH=", 0) != 0)
            kept.push_back(line);
    }
    std::vector<char *> given;
    given.reserve(received.size() + 1);
    for (auto &entry : received)
        given.push_back(entry.data());
    given.push_back(nullptr);
    static char setting[] = "LD_LIBRARY_PATH=./Corvelane";
    char **table = static_cast<char **>(std::malloc((table_size + 1) * sizeof(char *)));
    bool made = program_environment(given.data(), setting, table, table_size);
    check(made == (kept.size() + 2 <= table_size), "the environment is made when it fits");
    if (made) {
        kept.push_back(setting);
        std::vector<std::string> got;
        for (char **entry = table; *entry != nullptr; ++entry)
            got.emplace_back(*entry);
        check(got == kept, "the environment is the received one with one library path");
    }
    std::free(table);
    return 0;
}
