/*
 * Matches library names as text, opening no file, and words the loader's error for a missing one.
 */
#include "system_libraries.h"

#include <algorithm>
#include <iterator>

namespace {

const char *const c_library_parts[] = {"libc",     "libm",    "libdl",  "libpthread", "librt",
                                       "libcrypt", "libutil", "libnsl", "libresolv"};

bool starts_with(const std::string &text, const std::string &start)
{
    // A shorter text is compared whole and so differs.
    return text.compare(0, start.size(), start) == 0;
}

bool ends_with(const std::string &text, const std::string &end)
{
    // Without the size test the subtraction would wrap for a shorter text and compare would throw.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

const int missing_library_status = 127;

bool is_c_library_part(const std::string &name)
{
    if (starts_with(name, "ld-") || starts_with(name, "ld.so"))
        return true;
    return std::any_of(std::begin(c_library_parts), std::end(c_library_parts),
                       [&name](const std::string &part) {
                           // The dot or dash after the part keeps longer names out:
                           // "libcrypto.so.1" begins with "libcrypt" but fits none of these forms.
                           return name == part + ".so" || starts_with(name, part + ".so.") ||
                                  (starts_with(name, part + "-") && ends_with(name, ".so"));
                       });
}

std::string missing_library_line(const std::string &program_path, const std::string &name)
{
    return program_path + ": error while loading shared libraries: " + name +
           ": cannot open shared object file: No such file or directory";
}
