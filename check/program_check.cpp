/*
 * Judges an open file as a program or a library for the target, and says what the launcher's log
 * would say of it. check_program_file chooses by the first bytes: ELF files go to
 * check_elf_program, "#!" files to check_script, and the rest are reported as no program. On the
 * ELF path a defect of form ends the checks, while ABI, architecture and linking are then each
 * reported on their own. examine_library climbs similar steps for a library but returns its first
 * fault instead of adding to a report. The steps share one descriptor and its offset, which is set
 * back before reads that start from it.
 */
#include "program_check.h"

#include "architecture.h"
#include "cut_short.h"
#include "elf_dynamic.h"
#include "file_reads.h"
#include "launch_settings.h"
#include "log_lines.h"
#include "program_interpreter.h"
#include "start_failure.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

/* The card's launcher runs 32-bit little-endian ARM programs. */
const elf_kind card_kind = {MACHINE_ARM, ELF_CLASS_32, ELF_DATA_LITTLE_ENDIAN};

enum {
    ELF32_HEADER_SIZE = 52,
    ELF_TYPE_AT = 16,
    ELF_TYPE_EXECUTABLE = 2,
    ELF_TYPE_SHARED = 3,
    /* The bytes of a script that the system reads for its "#!" line. */
    SCRIPT_START_SIZE = FIRST_LINE_SIZE,
    /* A file is read for the launcher's banner this much at a time. */
    LAUNCHER_READ_CHUNK = 1 << 16
};

const char carriage_return = '\r';
/* What Debian's armel port, its C library among it, is built for. */
const char debian_armel_architecture[] = "ARMv5TE";
const char windows_line_ends[] = "Save it with Unix line endings (for example with dos2unix).";

/* Every reader here reads from where the file's offset stands. */
void rewind(int file)
{
    (void)lseek(file, 0, SEEK_SET);
}

// The ELF checks take an empty hint to mean that the file is of the card's kind; the script checks
// only append the hint to the error.
std::string card_hint(int file)
{
    rewind(file);
    char hint[HINT_SIZE];
    exec_format_hint_for(file, card_kind, hint);
    return hint;
}

// An empty hint adds no space either, so the text can be followed directly by a full stop.
std::string exec_format_error(const std::string &hint)
{
    return std::string(std::strerror(ENOEXEC)) + (hint.empty() ? "" : " " + hint);
}

/* Whether the file is a copy cut short, and then how the log says so in
   `fact`. */
bool is_cut_short_copy(int file, std::string &fact)
{
    // `fact` is written only on true. examine_library passes its fault field straight in and
    // relies on it staying empty otherwise.
    file_extent extent;
    if (!file_is_cut_short(file, extent))
        return false;
    char text[CUT_SHORT_FACT_SIZE];
    cut_short_fact(extent, text);
    fact = text;
    return true;
}

/* GCC's option for an architecture: "-march=armv5te". */
std::string march_option(int architecture)
{
    std::string name = architecture_words(architecture);
    // tolower is undefined for negative values other than EOF, which a plain char can hold, hence
    // the cast to unsigned char first.
    std::transform(name.begin(), name.end(), name.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    return "-march=" + name;
}

std::string abi_words(arm_abi abi)
{
    // Every value but ABI_OLD is worded as EABI, so a caller should ask only for an ABI that it
    // knows.
    return abi == ABI_OLD ? "the old ABI" : "EABI";
}

/* The log's end line, less its newline, for a program that an illegal
   instruction ended where the launcher found `fact` for it. */
std::string illegal_instruction_end(const char *fact)
{
    // The 64 bytes are room for the signal's number and name, with the terminator. snprintf would
    // cut a longer text and its newline with it, so the newline is tested for before it is
    // removed.
    std::vector<char> line(std::strlen(signal_fact_end_format) + 64 + std::strlen(fact));
    (void)std::snprintf(line.data(), line.size(), signal_fact_end_format, SIGILL, strsignal(SIGILL),
                        fact);
    std::string text = line.data();
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string processor_words(int architecture)
{
    return "an " + architecture_words(architecture) + " processor";
}

/* The ELF header of a 32-bit file, of the card's machine by now. */
struct elf_start {
    bool whole; /* all of it, of a known class and byte order */
    unsigned long type;
};

// The type is read only from a whole header and in the byte order that the file itself states; in
// little-endian order the bytes 02 00 give 2, a program. Otherwise it is 0, which callers do not
// look at, since they test `whole` first.
elf_start read_elf_start(int file)
{
    unsigned char start[ELF32_HEADER_SIZE];
    bool read = read_at(file, 0, start, sizeof start) && is_elf_ident(start, sizeof start);
    return {read,
            read ? field(start + ELF_TYPE_AT, 2, start[ELF_DATA_AT] == ELF_DATA_BIG_ENDIAN) : 0};
}

std::string type_words(unsigned long type)
{
    if (type == ELF_TYPE_EXECUTABLE)
        return "a program";
    if (type == ELF_TYPE_SHARED)
        return "a shared object";
    // Reached for types such as 1, a relocatable object, which reads "an ELF file of type 1".
    return "an ELF file of type " + std::to_string(type);
}

/* The flag alone does not make a program for `processor`: the C library
   linked into it must be built for that processor too. */
std::string rebuild_advice(int processor)
{
    std::string option = march_option(processor);
    std::string advice = "Build it and its libraries with " + option +
                         ", and link them with a C library built for " +
                         architecture_words(processor) +
                         " too, as the device's SDK's is: " + option +
                         " alone still links the toolchain's own C library";
    char fact[FACT_SIZE];
    // Only the answer counts here; `fact` is a buffer that the call needs. The clause is added
    // where the target cannot run Debian's armel code, so that nobody is sent to a C library that
    // fails in the same way.
    if (architecture_fact_for(architecture_named(debian_armel_architecture), processor, fact))
        advice += ", and Debian's armel one is " + std::string(debian_armel_architecture) + " code";
    return advice + ".";
}

/* An architecture newer than the target's is an error; one that the target
   runs but the family's oldest does not is noted as such. */
void check_architecture(int built_for, const target &held_to, const std::string &subject,
                        report &to)
{
    // The order of the tests matters: the target is asked first, so the later branches know that
    // no misfit was found for it. The unnamed case comes before those that print the
    // architecture's name. With the default target, which is the oldest processor itself, the
    // third branch is not reached, as the first has already asked the same question.
    int oldest = architecture_named(oldest_processor);
    char fact[FACT_SIZE];
    if (architecture_fact_for(built_for, held_to.processor, fact)) {
        add(to, ERROR, subject,
            std::string(fact) + ": it stops with an illegal instruction on " +
                processor_words(held_to.processor) + ". " + rebuild_advice(held_to.processor));
    } else if (architecture_name(built_for) == nullptr) {
        add(to, NOTE, subject,
            "its file names no ARM architecture (its build attributes hold no Tag_CPU_arch), "
            "so whether " +
                processor_words(held_to.processor) + " runs it is not known");
    } else if (architecture_fact_for(built_for, oldest, fact)) {
        // `fact` is filled again here but not printed, since the note words the misfit itself.
        add(to, NOTE, subject,
            "it is built for " + architecture_words(built_for) + ", which " +
                processor_words(held_to.processor) + " runs; on " + processor_words(oldest) +
                ", the family's oldest, it stops with an illegal instruction");
    } else {
        add(to, NOTE, subject,
            "it is built for " + architecture_words(built_for) + ", which " +
                processor_words(held_to.processor) + " runs");
    }
}

/* An EABI program on a kernel of the old ABI alone was seen to end by SIGILL
   at its first system call: the kernel reads the call's number from the swi's
   immediate, which EABI leaves 0. On Linux 2.4, whose release says that it
   takes the old ABI alone, the launcher's end line tells why. */
void check_abi(arm_abi abi, const target &held_to, const std::string &subject, report &to)
{
    // The outcome depends on the pair. EABI on an oabi kernel is an error, and on compat or eabi a
    // note. The old ABI on an eabi kernel is a warning, because a program may put the number in r7
    // too, and on oabi or compat it is a note. Each branch relies on those before it having
    // failed.
    if (abi == ABI_EABI && held_to.kernel == KERNEL_OLD_ABI) {
        add(to, ERROR, subject,
            "it is built for " + abi_words(abi) +
                ", and a kernel that takes only the old ABI (Linux 2.4, as on the ARM920T "
                "handhelds) stops an EABI program at its first system call with an illegal "
                "instruction: the log ends \"" +
                illegal_instruction_end(eabi_fact) +
                "\". Build it for the old ABI (-mabi=apcs-gnu) with a toolchain whose C library "
                "is of the old ABI, such as the device's SDK, or check it for a newer model's "
                "kernel with --kernel=eabi.");
    } else if (abi == ABI_EABI) {
        add(to, NOTE, subject,
            "it is built for " + abi_words(abi) +
                ", which an EABI kernel takes; a kernel of the old ABI alone (Linux 2.4) "
                "stops it at its first system call with an illegal instruction");
    } else if (held_to.kernel == KERNEL_EABI) {
        add(to, WARNING, subject,
            "it is built for the old ABI, and a kernel of EABI alone reads a system call's "
            "number from r7, where old-ABI code does not put it: the program runs there only "
            "if it puts the number in r7 too, as the launcher does. Build it for EABI, or "
            "check it for a kernel that takes the old ABI's calls too with --kernel=compat.");
    } else {
        add(to, NOTE, subject,
            std::string("it is built for the old ABI, which ") +
                (held_to.kernel == KERNEL_OLD_ABI
                     ? "a kernel of the old ABI alone (Linux 2.4) takes"
                     : "this EABI kernel takes, as it takes the old ABI's calls too"));
    }
}

/* A program's loader and libraries, or that it needs none. */
std::vector<std::string> check_linking(int file, const std::string &subject, report &to)
{
    // The list returned is empty both where the headers could not be used and where the program is
    // static, so a caller cannot tell these apart by it; the findings do.
    needed_libraries libraries = read_needed_libraries(file);
    if (libraries.status == DYNAMIC_NO_HEADERS) {
        // An error, since the system needs these headers to load the program. The two cases below
        // are warnings, because they limit only what can be checked here.
        add(to, ERROR, subject,
            "its program headers are of another size than ELF's, cut short or past the file's "
            "end, so the system cannot load it. Copy the whole file again, or build it again.");
        return {};
    }
    if (libraries.status == DYNAMIC_MALFORMED) {
        add(to, WARNING, subject,
            "its dynamic section cannot be read: it is cut short, lies past the file's end, or "
            "names a library without its end, so its loader and libraries are not checked. "
            "Copy the whole file again, or build it again.");
        return {};
    }
    if (libraries.status == DYNAMIC_TOO_LARGE) {
        // The limits are printed from the constants, so the text follows when they change.
        add(to, WARNING, subject,
            "its program headers or its dynamic section hold more than the check reads (" +
                std::to_string(PROGRAM_HEADERS_READ_LIMIT) + " program headers, " +
                std::to_string(DYNAMIC_ENTRIES_LIMIT) + " entries, " +
                std::to_string(NEEDED_LIMIT) + " libraries, names of " +
                std::to_string(LIBRARY_NAME_LIMIT) +
                " bytes), so its loader and libraries are not checked");
        return {};
    }
    // read_interpreter reads from the offset, which the reads before this may have moved.
    rewind(file);
    char loader[INTERPRETER_SIZE];
    // Without a loader nothing would load shared libraries at the start, so no names are passed
    // on.
    if (read_interpreter(file, loader) != ELF_LOADER) {
        add(to, NOTE, subject, "it is static: it needs no loader and no library of the device's");
        return {};
    }
    char missing[REASON_SIZE];
    missing_interpreter_reason(ELF_LOADER, loader, missing);
    add(to, NOTE, subject,
        std::string("it is dynamic: its loader is ") + loader +
            ", which the device must have; without it the log says \"" + missing + "\"");
    return libraries.names;
}

program_facts check_elf_program(int file, const std::string &subject,
                                const std::string &device_path, const target &held_to, report &to)
{
    // Each early return hands back these facts. With ABI_UNKNOWN, examine_library leaves out its
    // comparison of ABIs, so a broken program does not bring false faults on its libraries.
    program_facts facts = {ABI_UNKNOWN, {}};
    std::string cut;
    // Comes first, because a cut file can also fail the later tests, whose advice to build or link
    // it anew would mislead where a new copy is needed.
    if (is_cut_short_copy(file, cut)) {
        add(to, ERROR, subject,
            cut + ". Its own headers need more bytes than it holds, as a copy to a card pulled "
                  "out too early leaves it: the start fails, or the game ends by a signal where "
                  "it first touches what is missing, and the log says so after the reason or "
                  "the signal.");
        return facts;
    }
    // Past this test the file counts as 32-bit little-endian ARM, which the fixed 32-bit header
    // size in read_elf_start depends on.
    std::string hint = card_hint(file);
    if (!hint.empty()) {
        add(to, ERROR, subject,
            failed_start_line(device_path, exec_format_error(hint)) +
                ". Build it for the handheld's processor, 32-bit little-endian ARM.");
        return facts;
    }
    elf_start start = read_elf_start(file);
    if (!start.whole) {
        add(to, ERROR, subject,
            failed_start_line(device_path, exec_format_error("")) +
                ". Its ELF header is cut short or of no known kind: copy the whole file again.");
        return facts;
    }
    // Shared objects pass as well, since a position-independent executable carries that type.
    if (start.type != ELF_TYPE_EXECUTABLE && start.type != ELF_TYPE_SHARED) {
        add(to, ERROR, subject,
            failed_start_line(device_path, exec_format_error("")) + ". It is " +
                type_words(start.type) + ", not a program: link it into one.");
        return facts;
    }
    char machine[MACHINE_NAME_SIZE];
    name_machine(MACHINE_ARM, false, machine);
    add(to, NOTE, subject, std::string("it is a program for ") + machine);
    facts.abi = program_abi(file);
    // Neither this nor the architecture check ends the work, so a program that is wrong in both
    // gets both errors in one run.
    check_abi(facts.abi, held_to, subject, to);
    check_architecture(program_architecture(file), held_to, subject, to);
    facts.needed = check_linking(file, subject, to);
    return facts;
}

/* The first line of a script: the interpreter that the system takes from it,
   and the carriage return that Windows line endings leave in it. */
void check_script(int file, const std::string &subject, const std::string &device_path, report &to)
{
    rewind(file);
    char interpreter[INTERPRETER_SIZE];
    // From here on the file is known to start with "#!", so a failure means that no usable
    // interpreter word was found in the bytes looked at.
    if (read_interpreter(file, interpreter) != SCRIPT_INTERPRETER) {
        /* The hint tells of a line with no word after "#!"; a word that runs
           past the first bytes has none. */
        std::string hint = card_hint(file);
        add(to, ERROR, subject,
            failed_start_line(device_path, exec_format_error(hint)) +
                (hint.empty() ? ". Its #! line names no interpreter within the first " +
                                    std::to_string(SCRIPT_START_SIZE) +
                                    " bytes, where the system looks: write the interpreter's "
                                    "path after #!, as in #!/bin/sh."
                              : ". Write the interpreter's path after #!, as in #!/bin/sh."));
        return;
    }
    char reason[REASON_SIZE];
    size_t length = std::strlen(interpreter);
    // Indexing the last byte relies on read_interpreter giving a word that is not empty. From
    // "#!/bin/sh" with a Windows line end the word is "/bin/sh" and a carriage return, a name that
    // the system will not find, so the start itself fails.
    if (interpreter[length - 1] == carriage_return) {
        missing_interpreter_reason(SCRIPT_INTERPRETER, interpreter, reason);
        add(to, ERROR, subject, failed_start_line(device_path, reason) + ". " + windows_line_ends);
        return;
    }
    rewind(file);
    char warning[WARNING_SIZE];
    // The interpreter's own name has no carriage return at its end here, so the script may start
    // and fail only later. The launcher's own test is used, so that the finding and the log agree.
    if (windows_line_end_warning_of(file, device_path.c_str(), warning) > 0) {
        /* The launcher's warning, less its "Warning: " and its newline. */
        std::string said = warning;
        // For "Warning: TEXT" the colon is at 7, so the text is taken from 9 on.
        said = said.substr(said.find(": ") + 2);
        said.pop_back();
        add(to, ERROR, subject,
            said + ": its interpreter meets the carriage return. " + windows_line_ends);
        return;
    }
    missing_interpreter_reason(SCRIPT_INTERPRETER, interpreter, reason);
    add(to, NOTE, subject,
        std::string("it is a script, and its interpreter is ") + interpreter +
            ", which the device must have; without it the log says \"" + reason + "\"");
}

/* The file's first bytes, as many as a byte-order mark and "#!" take. */
struct file_start {
    // Sized for the longest start of interest; `length` says how many bytes are valid, which is
    // fewer in a very short file.
    unsigned char bytes[BYTE_ORDER_MARK_LENGTH + 2];
    size_t length;
};

file_start read_start(int file)
{
    file_start start = {{}, 0};
    rewind(file);
    // A read that fails counts as an empty file, which is then neither a script nor a marked one.
    if (!read_up_to(file, start.bytes, sizeof start.bytes, start.length))
        start.length = 0;
    return start;
}

bool starts_as_script(int file)
{
    file_start start = read_start(file);
    return is_script(start.bytes, start.length);
}

bool starts_with_marked_script(int file)
{
    file_start start = read_start(file);
    size_t mark = BYTE_ORDER_MARK_LENGTH;
    // The order guards the subtraction: only once the mark has matched is the length known to
    // cover it, and an unsigned length less than the mark would wrap to a huge number.
    return starts_with(start.bytes, start.length, byte_order_mark) &&
           is_script(start.bytes + mark, start.length - mark);
}

bool starts_as_elf(int file)
{
    unsigned char start[ELF_MAGIC_SIZE];
    size_t length = 0;
    rewind(file);
    // The length test keeps an empty file from passing as ELF, and a failed read does not pass
    // either.
    return read_up_to(file, start, sizeof start, length) && length > 0 &&
           has_elf_magic(start, length);
}

} // namespace

std::string exit_end_line(int status)
{
    // Sixteen spare bytes hold any 32-bit status: "-2147483648" takes 11, and the terminator one
    // more.
    std::vector<char> line(std::strlen(exit_end_format) + 16);
    (void)std::snprintf(line.data(), line.size(), exit_end_format, status);
    std::string text = line.data();
    // Removes the last character untested, so exit_end_format has to end with a newline.
    text.pop_back();
    return text;
}

bool is_a_launcher(int file)
{
    // Keeps out text files that hold the banner, such as the logs themselves.
    if (!starts_as_elf(file))
        return false;
    // The format string itself is searched for, not a line printed from it, since that is what
    // lies in a launcher's file.
    const std::string banner = banner_format;
    std::vector<unsigned char> chunk(LAUNCHER_READ_CHUNK);
    std::string read;
    rewind(file);
    // A chunk that is not full marks the file's end. `length` starts out full so that the first
    // pass runs, and a file of exactly 65536 bytes takes a second read, of nothing.
    for (size_t length = chunk.size(); length == chunk.size();) {
        if (!read_up_to(file, chunk.data(), chunk.size(), length))
            return false;
        // What was kept of the last chunk stands before the new one. For a banner of 20 bytes up
        // to 19 are kept, so one split between two chunks is still found, while memory stays near
        // one chunk's size.
        read.append(reinterpret_cast<const char *>(chunk.data()), length);
        if (read.find(banner) != std::string::npos)
            return true;
        /* What may be the banner's start, cut by the chunk's end. */
        read.erase(0, read.size() - std::min(read.size(), banner.size() - 1));
    }
    return false;
}

std::string failed_start_line(const std::string &device_path, const std::string &reason)
{
    // The conversions in the format give way to the path and the reason, so the three lengths and
    // a terminator are always enough.
    std::vector<char> line(std::strlen(failed_start_format) + device_path.size() + reason.size() +
                           1);
    (void)std::snprintf(line.data(), line.size(), failed_start_format, device_path.c_str(),
                        reason.c_str());
    std::string text = line.data();
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

program_facts check_program_file(int file, const std::string &subject,
                                 const std::string &device_path, const target &held_to, report &to)
{
    // Only one path is taken, and only the ELF path can return a known ABI or any libraries.
    if (starts_as_elf(file))
        return check_elf_program(file, subject, device_path, held_to, to);
    if (starts_as_script(file)) {
        check_script(file, subject, device_path, to);
        return {ABI_UNKNOWN, {}};
    }
    /* A byte-order mark before "#!", whose hint says what to do, or no "#!". */
    std::string hint = card_hint(file);
    // For a marked script the hint already says what to do, so only a full stop follows; other
    // files get the explanation of what a program is.
    add(to, ERROR, subject,
        failed_start_line(device_path, exec_format_error(hint)) +
            (starts_with_marked_script(file)
                 ? "."
                 : ". A program is an ARM ELF program, or a script whose first line names its "
                   "interpreter, as #!/bin/sh does."));
    return {ABI_UNKNOWN, {}};
}

library_facts examine_library(int file, arm_abi abi, const target &held_to)
{
    library_facts facts;
    // The remedy that suits most faults is set first, and a fault that needs another replaces it.
    // On each return with a fault, `kind` and `needed` are still empty.
    facts.remedy = "copy the handheld's build of the library here";
    if (!starts_as_elf(file)) {
        facts.fault = "it is no ELF file";
        return facts;
    }
    if (is_cut_short_copy(file, facts.fault)) {
        // The fact of a cut copy stands by itself, so no remedy is given beside it.
        facts.remedy.clear();
        return facts;
    }
    std::string hint = card_hint(file);
    if (!hint.empty()) {
        facts.fault = "it is no library for 32-bit little-endian ARM " + hint;
        return facts;
    }
    elf_start start = read_elf_start(file);
    if (!start.whole) {
        facts.fault = "its ELF header is cut short or of no known kind";
        facts.remedy = "copy the whole file again";
        return facts;
    }
    // Stricter than for a program: an executable is refused here, and the fault then reads "it is
    // a program, not a shared object".
    if (start.type != ELF_TYPE_SHARED) {
        facts.fault = "it is " + type_words(start.type) + ", not a shared object";
        return facts;
    }
    arm_abi own_abi = program_abi(file);
    // Where the program's ABI is not known there is nothing to compare with, and the library is
    // judged by the other tests alone.
    if (abi != ABI_UNKNOWN && own_abi != abi) {
        facts.fault =
            "it is built for " + abi_words(own_abi) + ", and the game for " + abi_words(abi);
        facts.remedy = "build it for the game's ABI";
        return facts;
    }
    int built_for = program_architecture(file);
    char fact[FACT_SIZE];
    // Asked against the target's processor, not the program's architecture: a library newer than
    // the program is accepted as long as the target runs it.
    if (architecture_fact_for(built_for, held_to.processor, fact)) {
        facts.fault = std::string(fact) + ": it stops with an illegal instruction on " +
                      processor_words(held_to.processor);
        facts.remedy = "build it with " + march_option(held_to.processor);
        return facts;
    }
    // Reached only when no fault was found, so `fault` is empty here, though the default remedy is
    // still set; a caller has to go by `fault`.
    facts.kind = "a shared object for 32-bit ARM, built for " + abi_words(own_abi) + " and " +
                 (architecture_name(built_for) != nullptr ? architecture_words(built_for)
                                                          : "no named ARM architecture");
    facts.needed = read_needed_libraries(file).names;
    return facts;
}
