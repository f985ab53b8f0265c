// Any bytes four ways. As launcher.conf: the name read must be the first word,
// whole, or be refused for the right reason, and the paths made from it must be
// exact. As a program file: the interpreter read must be the one that a plain
// reading of the ELF or "#!" rules finds, or none, and so must the hint after
// an exec format error (for this launcher and for the card's), the warning for
// Windows line endings, the architecture in the ARM build attributes and the
// ABI in the ELF header's flags. As a machine name: the processor's
// architecture must be the one the kernel's naming gives; as a kernel's
// release, whether it takes only the old ABI. As an environment: the program's
// must be the received one less its library paths, plus one.
#include "architecture.h"
#include "file_reads.h"
#include "launch_settings.h"
#include "plain_reading.h"
#include "start_failure.h"

#include <errno.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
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

// This build's own machine, class and byte order, from its own ELF header.
std::string own_elf_start()
{
    static const std::string start = [] {
        char bytes[20] = {};
        FILE *self = std::fopen("/proc/self/exe", "rb");
        size_t got = self ? std::fread(bytes, 1, sizeof bytes, self) : 0;
        if (self)
            std::fclose(self);
        return std::string(bytes, got);
    }();
    return start;
}

uint64_t machine_of(const std::string &start)
{
    return *field_at(start, 18, 2, start[5] == 2);
}

// The start of a 32-bit little-endian ARM program's ELF header, as the card's
// launcher is.
std::string card_elf_start()
{
    std::string start(20, '\0');
    start.replace(0, 4,
                  "\x7f"
                  "ELF");
    start[4] = 1;
    start[5] = 1;
    start[18] = 40;
    return start;
}

// The cut rules, written out plainly: an ELF file is cut short where the data
// ends before its ELF header or its program headers (of the class's size, 1 to
// 256 of them, their offset within 32 bits), or before the end of PT_INTERP's
// path or of the file's part of a PT_LOAD segment that has one (each offset
// and size within 32 bits, and the end within 2 GiB, or it lies past every
// end). Gives the data's size and what the headers need, or 0 where they
// cannot all be read or a part ends past 2 GiB.
std::optional<std::pair<uint64_t, uint64_t>> expected_cut_short(const std::string &data)
{
    const uint64_t limit = 0x7fffffff, past = limit + 1;
    bool wide = data[4] == 2, big = data[5] == 2;
    size_t word = wide ? 8 : 4, entry = wide ? 56 : 32, header = wide ? 64 : 52;
    if (data.size() < header)
        return std::make_pair(uint64_t(data.size()), uint64_t(0));
    auto headers = *field_at(data, wide ? 32 : 28, word, big);
    auto entry_size = *field_at(data, wide ? 54 : 42, 2, big);
    auto count = *field_at(data, wide ? 56 : 44, 2, big);
    if (count == 0 || entry_size != entry || count > 256)
        return std::nullopt;
    auto end_of = [&](uint64_t offset, uint64_t size) {
        return offset > 0xffffffff || size > 0xffffffff || offset + size > limit ? past
                                                                                 : offset + size;
    };
    uint64_t table = end_of(headers, count * entry);
    if (table > data.size())
        return std::make_pair(uint64_t(data.size()), uint64_t(0));
    uint64_t needed = std::max<uint64_t>(header, table);
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t at = headers + i * entry;
        uint64_t type = *field_at(data, at, 4, big);
        if (type != 1 && type != 3)
            continue;
        auto offset = *field_at(data, at + (wide ? 8 : 4), word, big);
        auto size = *field_at(data, at + (wide ? 32 : 16), word, big);
        bool fits = offset <= 0xffffffff && size <= 0xffffffff;
        if (fits && type == 1 && size == 0)
            continue;
        needed = std::max(needed, fits ? end_of(offset, size) : past);
    }
    if (needed <= data.size())
        return std::nullopt;
    return std::make_pair(uint64_t(data.size()), needed > limit ? 0 : needed);
}

// Whether a "#!" line names no interpreter: blanks only up to its end.
bool expected_no_interpreter(const std::string &data)
{
    std::string line = data.substr(0, 256);
    size_t at = line.find_first_not_of(" \t", 2);
    if (at == std::string::npos)
        return line.size() < 256;
    return line[at] == '\n' || line[at] == '\0';
}

// The hint rules after an exec format error, written out plainly: an ELF file
// whose first 20 bytes hold a known class and byte order is named by its
// machine where that is not the launcher's (whose ELF header starts `own`),
// else by its class, else by its byte order, unless it is cut short, which is
// said instead with its size, and what its headers need where that is known; a
// file cut short within the magic is an ELF
// file; a byte-order mark, a "#!" line naming no interpreter and a file that
// starts with neither "#!" nor ELF are named.
std::string expected_exec_format_hint(const std::string &data, const std::string &own)
{
    const std::map<uint64_t, std::string> names = {
        {3, "x86"},  {62, "x86-64"},  {40, "32-bit ARM"},     {183, "AArch64"},
        {8, "MIPS"}, {20, "PowerPC"}, {21, "64-bit PowerPC"}, {243, "RISC-V"}};
    const std::string magic = "\x7f"
                              "ELF";
    std::string start = data.substr(0, 20);
    size_t compared = std::min<size_t>(start.size(), 4);
    if (!start.empty() && start.compare(0, compared, magic, 0, compared) == 0) {
        if (start.size() < 20 || (start[4] != 1 && start[4] != 2) ||
            (start[5] != 1 && start[5] != 2))
            return "";
        if (auto cut = expected_cut_short(data))
            return "(the file is cut short: " + std::to_string(cut->first) +
                   (cut->second > 0 ? " of " + std::to_string(cut->second) : "") +
                   " bytes; copy it again)";
        uint64_t machine = machine_of(start);
        if (machine != machine_of(own)) {
            auto named = names.find(machine);
            if (named == names.end())
                return "(it is a program for another processor)";
            bool shared = machine == 8 || machine == 243;
            return "(it is a program for " + std::string(shared && start[4] == 2 ? "64-bit " : "") +
                   named->second + ")";
        }
        if (start[4] != own[4])
            return start[4] == 2 ? "(it is a 64-bit program)" : "(it is a 32-bit program)";
        if (start[5] != own[5])
            return start[5] == 2 ? "(it is a big-endian program)"
                                 : "(it is a little-endian program)";
        return "";
    }
    if (start.rfind(byte_order_mark + "#!", 0) == 0)
        return "(the script starts with a byte-order mark; save it without one)";
    if (start.rfind("#!", 0) != 0)
        return "(it has no #! line naming its interpreter)";
    if (expected_no_interpreter(data))
        return "(its #! line names no interpreter)";
    return "";
}

// A byte as the log shows it: a control byte escaped as C writes it, the rest
// as it is.
std::string shown_byte(char c)
{
    const std::map<char, std::string> letters = {{'\n', "\\n"}, {'\t', "\\t"}, {'\r', "\\r"}};
    uint8_t byte = uint8_t(c);
    if (byte >= 0x20 && byte != 0x7f)
        return std::string(1, c);
    if (letters.count(c))
        return letters.at(c);
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
    return escaped;
}

// The warning rules, written out plainly: a "#!" line that ends, at a newline,
// a zero byte or the end of a file shorter than 256 bytes, within the first 256
// bytes, and ends in a carriage return, unless its first word ends in the
// carriage return and names nothing.
std::string expected_warning(const std::string &data, const std::string &path)
{
    if (data.rfind("#!", 0) != 0)
        return "";
    std::string start = data.substr(0, 256);
    size_t end = start.find_first_of(std::string("\n\0", 2));
    if (end == std::string::npos && start.size() == 256)
        return "";
    std::string line = start.substr(0, end);
    if (line.back() != '\r')
        return "";
    size_t at = line.find_first_not_of(" \t", 2);
    std::string word = line.substr(at, line.find_first_of(" \t", at) - at);
    struct stat file;
    if (word.back() == '\r' && stat(word.c_str(), &file) != 0 && errno == ENOENT)
        return "";
    std::string shown;
    for (char c : line)
        shown += shown_byte(c);
    return "Warning: " + path + " has Windows line endings; its first line reads \"" + shown +
           "\"\n";
}

// A ULEB128 number of at most 4 bytes at `at`, which it passes.
std::optional<uint64_t> uleb128_at(const std::string &bytes, size_t &at)
{
    uint64_t value = 0;
    for (int i = 0; i < 4 && at < bytes.size(); ++i) {
        uint8_t byte = bytes[at++];
        value |= uint64_t(byte & 0x7f) << (7 * i);
        if (!(byte & 0x80))
            return value;
    }
    return std::nullopt;
}

bool passed_text(const std::string &bytes, size_t &at)
{
    size_t zero = bytes.find('\0', at);
    at = zero + 1;
    return zero != std::string::npos;
}

// The attributes of the whole file: tags and values up to Tag_CPU_arch (6).
int expected_file_architecture(const std::string &f)
{
    size_t at = 0;
    while (at < f.size()) {
        auto tag = uleb128_at(f, at);
        if (!tag)
            return NO_ARCHITECTURE;
        if (*tag == 6) {
            auto value = uleb128_at(f, at);
            return value ? int(*value) : NO_ARCHITECTURE;
        }
        bool passed = *tag == 32 ? uleb128_at(f, at) && passed_text(f, at)
                      : *tag == 4 || *tag == 5 || (*tag > 32 && *tag % 2 == 1)
                          ? passed_text(f, at)
                          : bool(uleb128_at(f, at));
        if (!passed)
            return NO_ARCHITECTURE;
    }
    return NO_ARCHITECTURE;
}

// The "aeabi" part: the first Tag_File (1) among its tagged, sized pieces.
int expected_vendor_architecture(const std::string &p, bool big)
{
    size_t at = 0;
    while (at < p.size()) {
        size_t start = at;
        auto tag = uleb128_at(p, at);
        auto size = tag ? field_at(p, at, 4, big) : std::nullopt;
        if (!size || *size < at + 4 - start || *size > p.size() - start)
            return NO_ARCHITECTURE;
        if (*tag == 1)
            return expected_file_architecture(p.substr(at + 4, start + *size - at - 4));
        at = start + *size;
    }
    return NO_ARCHITECTURE;
}

int expected_attributes_architecture(const std::string &s, bool big)
{
    if (s.empty() || s[0] != 'A')
        return NO_ARCHITECTURE;
    for (size_t at = 1; at < s.size();) {
        auto length = field_at(s, at, 4, big);
        if (!length || *length < 4 || *length > s.size() - at)
            return NO_ARCHITECTURE;
        std::string part = s.substr(at + 4, *length - 4);
        size_t zero = part.find('\0');
        if (zero == std::string::npos)
            return NO_ARCHITECTURE;
        if (part.substr(0, zero) == "aeabi")
            return expected_vendor_architecture(part.substr(zero + 1), big);
        at += *length;
    }
    return NO_ARCHITECTURE;
}

// The build attributes rules, written out plainly: a 32-bit ARM ELF file whose
// section headers, at most 256 of 40 bytes, lie within the first 2 GiB and the
// data; its first SHT_ARM_ATTRIBUTES section, of at most 512 bytes, likewise.
int expected_program_architecture(const std::string &data)
{
    const uint64_t limit = 0x7fffffff;
    if (!has_elf32_header(data))
        return NO_ARCHITECTURE;
    bool big = data[5] == 2;
    uint64_t headers = *field_at(data, 32, 4, big), count = *field_at(data, 48, 2, big);
    if (*field_at(data, 18, 2, big) != 40 || *field_at(data, 46, 2, big) != 40 || count > 256 ||
        headers > limit)
        return NO_ARCHITECTURE;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t entry = headers + i * 40;
        if (entry > limit || entry + 40 > data.size())
            return NO_ARCHITECTURE;
        if (*field_at(data, entry + 4, 4, big) != 0x70000003)
            continue;
        uint64_t offset = *field_at(data, entry + 16, 4, big);
        uint64_t size = *field_at(data, entry + 20, 4, big);
        if (size > 512 || offset > limit || offset + size > data.size())
            return NO_ARCHITECTURE;
        return expected_attributes_architecture(data.substr(offset, size), big);
    }
    return NO_ARCHITECTURE;
}

const std::vector<std::string> architecture_names = {"",
                                                     "v4",
                                                     "v4T",
                                                     "v5T",
                                                     "v5TE",
                                                     "v5TEJ",
                                                     "v6",
                                                     "v6KZ",
                                                     "v6T2",
                                                     "v6K",
                                                     "v7",
                                                     "v6-M",
                                                     "v6S-M",
                                                     "v7E-M",
                                                     "v8-A",
                                                     "v8-R",
                                                     "v8-M.baseline",
                                                     "v8-M.mainline",
                                                     "v8.1-A",
                                                     "v8.2-A",
                                                     "v8.3-A",
                                                     "v8.1-M.mainline",
                                                     "v9-A"};

// The kernel's machine names, written out plainly: "arm", an architecture's
// name in lower case, without "-A" where it has it, and "l" or "b".
int expected_processor_architecture(const std::string &machine)
{
    if (machine.size() < 5 || machine.rfind("arm", 0) != 0 ||
        (machine.back() != 'l' && machine.back() != 'b'))
        return NO_ARCHITECTURE;
    std::string core = machine.substr(3, machine.size() - 4);
    for (size_t number = 1; number < architecture_names.size(); ++number) {
        std::string name = architecture_names[number];
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
        if (name == core || name == core + "-a")
            return int(number);
    }
    return NO_ARCHITECTURE;
}

// The release rule, written out plainly: three numbers of one to three digits
// with dots between them, then anything but a digit, before 2.6.16.
bool expected_old_abi_only(const std::string &release)
{
    std::vector<int> numbers;
    size_t at = 0;
    for (int part = 0; part < 3; ++part) {
        size_t end = release.find_first_not_of("0123456789", at);
        if (end == std::string::npos)
            end = release.size();
        if (end == at || end - at > 3 ||
            (part < 2 && (end == release.size() || release[end] != '.')))
            return false;
        numbers.push_back(std::stoi(release.substr(at, end - at)));
        at = end + 1;
    }
    return numbers < std::vector<int>{2, 6, 16};
}

// The ABI rule, written out plainly: a 32-bit ARM ELF file's e_flags, whose top
// byte is the EABI version, 0 for the old ABI.
arm_abi expected_abi(const std::string &data)
{
    if (!has_elf32_header(data))
        return ABI_UNKNOWN;
    bool big = data[5] == 2;
    if (*field_at(data, 18, 2, big) != 40)
        return ABI_UNKNOWN;
    return *field_at(data, 36, 4, big) >> 24 ? ABI_EABI : ABI_OLD;
}

std::string expected_fact(int processor, int program)
{
    auto named = [](int number) {
        return number > 0 && size_t(number) < architecture_names.size();
    };
    if (!named(processor) || !named(program) || program <= processor)
        return "";
    return "it is built for ARM" + architecture_names[program] + ", and this processor is ARM" +
           architecture_names[processor];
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

    char *hint = static_cast<char *>(std::malloc(HINT_SIZE));
    check(lseek(conf, 0, SEEK_SET) == 0, "the program file can be read again");
    exec_format_hint(conf, hint);
    check(expected_exec_format_hint(bytes, own_elf_start()) == hint, "the hint follows the rules");
    check(lseek(conf, 0, SEEK_SET) == 0, "the program file can be read again");
    const elf_kind card = {40, 1, 1};
    exec_format_hint_for(conf, card, hint);
    check(expected_exec_format_hint(bytes, card_elf_start()) == hint,
          "the hint for the card's launcher follows the rules");
    std::free(hint);

    std::string path = "/proc/self/fd/" + std::to_string(conf);
    char *warning = static_cast<char *>(std::malloc(WARNING_SIZE));
    size_t warning_length = windows_line_end_warning(path.c_str(), warning);
    std::string expected_line = expected_warning(bytes, path);
    // Without a warning the buffer is left as it was.
    check(expected_line == std::string(warning, warning_length) &&
              (warning_length == 0 || warning[warning_length] == '\0'),
          "the warning follows the rules");
    std::free(warning);

    int built_for = program_architecture(conf);
    check(built_for == expected_program_architecture(bytes),
          "the program's architecture follows the rules");
    std::string machine = bytes.substr(0, std::min<size_t>(bytes.find('\0'), 64));
    int processor = processor_architecture(machine.c_str());
    check(processor == expected_processor_architecture(machine),
          "the processor's architecture follows the rules");
    char *fact = static_cast<char *>(std::malloc(FACT_SIZE));
    const int armv4t = 2;
    bool told = architecture_fact("armv4tl", "6.1.0", conf, fact);
    std::string expected_text = expected_fact(armv4t, built_for);
    check(told == !expected_text.empty() && expected_text == fact, "the fact follows the rules");
    arm_abi abi = program_abi(conf);
    check(abi == expected_abi(bytes), "the program's ABI follows the rules");
    told = architecture_fact("armv4l", "2.4.20", conf, fact);
    expected_text = abi == ABI_EABI
                        ? "it is an EABI program, and this kernel takes only the old ABI"
                    : built_for > armv4t && built_for < int(architecture_names.size())
                        ? "it is built for ARM" + architecture_names[built_for] +
                              ", and this processor is ARMv4 or ARMv4T"
                        : "";
    check(told == !expected_text.empty() && expected_text == fact,
          "the fact on Linux 2.4 follows the rules");
    std::free(fact);
    check(takes_only_old_abi(machine.c_str()) == expected_old_abi_only(machine),
          "the release rule follows the rules");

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
