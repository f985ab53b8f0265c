// Any bytes as launcher.conf: the name read must be the first word, whole, or be
// refused for the right reason, and the paths made from it must be exact.
#include "launch_settings.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool is_blank(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The rules, written out plainly: skip blanks, take bytes up to a blank or the
// end; a zero byte or a 256th byte in the word refuses it.
name_status expected_name(const uint8_t *data, size_t size, std::string &name)
{
    size_t at = 0;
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
        check(std::string(log_path) == expected + "_launcher.log",
              "the log path is name and suffix");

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
    return 0;
}
