#include "interpreter.h"
#include "file_reads.h"
#include "launch_settings.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum {
    ELF_HEADER_MAX = 64,
    PROGRAM_HEADER_MAX = 56,
    PROGRAM_HEADERS_LIMIT = 256,
    PT_INTERP_TYPE = 3,
    EXECUTE_BITS = S_IXUSR | S_IXGRP | S_IXOTH
};

/* This launcher's own kind of ELF file, as its compiler builds it. */
#if defined(__x86_64__)
#define OWN_MACHINE MACHINE_X86_64
#elif defined(__i386__)
#define OWN_MACHINE MACHINE_X86
#elif defined(__aarch64__)
#define OWN_MACHINE MACHINE_AARCH64
#elif defined(__arm__)
#define OWN_MACHINE MACHINE_ARM
#elif defined(__mips__)
#define OWN_MACHINE MACHINE_MIPS
#elif defined(__powerpc64__)
#define OWN_MACHINE MACHINE_POWERPC64
#elif defined(__powerpc__)
#define OWN_MACHINE MACHINE_POWERPC
#elif defined(__riscv)
#define OWN_MACHINE MACHINE_RISCV
#else
#define OWN_MACHINE MACHINE_UNKNOWN
#endif

#if defined(__LP64__) || defined(_LP64)
#define OWN_CLASS ELF_CLASS_64
#else
#define OWN_CLASS ELF_CLASS_32
#endif

#if defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) &&                                    \
    __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#define OWN_DATA ELF_DATA_BIG_ENDIAN
#elif defined(__ARMEB__) || defined(__MIPSEB__) || defined(__BIG_ENDIAN__)
#define OWN_DATA ELF_DATA_BIG_ENDIAN
#else
#define OWN_DATA ELF_DATA_LITTLE_ENDIAN
#endif

/* Where the fields that lead to PT_INTERP lie, in one class of ELF file. */
struct elf_layout {
    size_t header_size;
    size_t word_size; /* of addresses and offsets: 4 or 8 */
    size_t headers_offset_at, header_size_at, header_count_at;
    size_t program_header_size;
    size_t segment_offset_at, segment_size_at;
};

static const elf_layout elf32 = {52, 4, 28, 42, 44, 32, 4, 16};
static const elf_layout elf64 = {64, 8, 32, 54, 56, 56, 8, 32};

/* What the ELF files of a machine are for. Where its 32-bit and 64-bit files
   share one number, the class tells them apart. */
struct machine_name {
    unsigned short machine;
    bool classes_share_it;
    const char *name;
};

static const machine_name machine_names[] = {{MACHINE_X86, false, "x86"},
                                             {MACHINE_X86_64, false, "x86-64"},
                                             {MACHINE_ARM, false, "32-bit ARM"},
                                             {MACHINE_AARCH64, false, "AArch64"},
                                             {MACHINE_MIPS, true, "MIPS"},
                                             {MACHINE_POWERPC, false, "PowerPC"},
                                             {MACHINE_POWERPC64, false, "64-bit PowerPC"},
                                             {MACHINE_RISCV, true, "RISC-V"}};
enum { MACHINE_NAMES = sizeof machine_names / sizeof machine_names[0] };

static const char script_mark[] = "#!";
static const char carriage_return = '\r';

static const char machine_hint[] = "(it is a program for %s)";
static const char other_machine[] = "another processor";
static const char wide_class[] = "64-bit ";
static const char kind_hint[] = "(it is a %s program)";
static const char mark_hint[] = "(the script starts with a byte-order mark; save it without one)";
static const char no_script_hint[] = "(it has no #! line naming its interpreter)";
static const char directory_hint[] = "(it is a directory)";
static const char not_executable_hint[] = "(it is not marked executable)";

static const char warning_start[] = "Warning: %s has Windows line endings; its first line reads \"";
static const char warning_end[] = "\"\n";

typedef char warning_fits[WARNING_SIZE - SHOWN_LINE_SIZE >=
                                  sizeof warning_start + PROGRAM_PATH_SIZE + sizeof warning_end
                              ? 1
                              : -1];

/* An address-sized field, 4 or 8 bytes; an 8-byte one must fit in 32 bits. */
static bool word(const unsigned char *at, size_t size, bool big_endian, unsigned long &value)
{
    if (size == 4) {
        value = field(at, 4, big_endian);
        return true;
    }
    unsigned long high = field(at + (big_endian ? 0 : 4), 4, big_endian);
    value = field(at + (big_endian ? 4 : 0), 4, big_endian);
    return high == 0;
}

/* Reads the PT_INTERP segment it finds first, as the system does. */
static interpreter_kind read_elf_loader(int program, const unsigned char *ident, char *interpreter)
{
    const elf_layout &elf = ident[ELF_CLASS_AT] == ELF_CLASS_64 ? elf64 : elf32;
    bool big = ident[ELF_DATA_AT] == ELF_DATA_BIG_ENDIAN;
    unsigned char header[ELF_HEADER_MAX];
    unsigned long headers = 0;
    if (!read_at(program, 0, header, elf.header_size) ||
        !word(header + elf.headers_offset_at, elf.word_size, big, headers))
        return NO_INTERPRETER;
    unsigned long entry_size = field(header + elf.header_size_at, 2, big);
    unsigned long count = field(header + elf.header_count_at, 2, big);
    if (entry_size != elf.program_header_size || count > PROGRAM_HEADERS_LIMIT)
        return NO_INTERPRETER;
    for (unsigned long i = 0; i < count; ++i) {
        unsigned char entry[PROGRAM_HEADER_MAX];
        /* read_at refuses a start past 2 GiB, and a few headers past one within
           it cannot wrap an unsigned long. */
        if (!read_at(program, headers + i * entry_size, entry, elf.program_header_size))
            return NO_INTERPRETER;
        if (field(entry, 4, big) != PT_INTERP_TYPE)
            continue;
        unsigned long offset = 0, size = 0;
        if (!word(entry + elf.segment_offset_at, elf.word_size, big, offset) ||
            !word(entry + elf.segment_size_at, elf.word_size, big, size))
            return NO_INTERPRETER;
        /* The path and its closing zero, which the system insists on. */
        unsigned char *path = reinterpret_cast<unsigned char *>(interpreter);
        if (size < 2 || size > INTERPRETER_SIZE || !read_at(program, offset, path, size) ||
            path[size - 1] != '\0' || path[0] == '\0')
            return NO_INTERPRETER;
        return ELF_LOADER;
    }
    return NO_INTERPRETER;
}

static bool ends_word(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\0';
}

/* The first word after "#!" and any blanks, which the system takes whole. */
static interpreter_kind read_script_interpreter(const char *line, size_t length, char *interpreter)
{
    size_t at = sizeof script_mark - 1;
    while (at < length && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    size_t end = at;
    while (end < length && !ends_word(line[end]))
        ++end;
    /* A word that runs to the end of a full read may go on past it. */
    if (end == at || (end == length && length == FIRST_LINE_SIZE))
        return NO_INTERPRETER;
    memcpy(interpreter, line + at, end - at);
    interpreter[end - at] = '\0';
    return SCRIPT_INTERPRETER;
}

/* Whether the `length` bytes at `bytes` begin with the text `mark`. */
static bool starts_with(const unsigned char *bytes, size_t length, const char *mark)
{
    size_t mark_length = strlen(mark);
    return length >= mark_length && memcmp(bytes, mark, mark_length) == 0;
}

static bool is_script(const unsigned char *start, size_t length)
{
    return starts_with(start, length, script_mark);
}

interpreter_kind read_interpreter(int program, char *interpreter)
{
    unsigned char start[FIRST_LINE_SIZE] = {0};
    size_t length = 0;
    /* What was read before an error is taken as the file's start. */
    (void)read_up_to(program, start, sizeof start, length);
    if (is_script(start, length))
        return read_script_interpreter(reinterpret_cast<const char *>(start), length, interpreter);
    if (is_elf_ident(start, length))
        return read_elf_loader(program, start, interpreter);
    return NO_INTERPRETER;
}

static void copy_hint(const char *text, char *hint)
{
    (void)snprintf(hint, HINT_SIZE, "%s", text);
}

void name_machine(unsigned long machine, bool wide, char *name)
{
    const char *named = other_machine;
    const char *width = "";
    for (int i = 0; i < MACHINE_NAMES; ++i) {
        if (machine_names[i].machine != machine)
            continue;
        named = machine_names[i].name;
        width = machine_names[i].classes_share_it && wide ? wide_class : "";
        break;
    }
    (void)snprintf(name, MACHINE_NAME_SIZE, "%s%s", width, named);
}

/* An ELF file of another machine is named by what it is for; one of the
   launcher's machine, by its class or byte order where that is not the
   launcher's. */
static void elf_hint(const unsigned char *start, const elf_kind &own, char *hint)
{
    bool big = start[ELF_DATA_AT] == ELF_DATA_BIG_ENDIAN;
    bool wide = start[ELF_CLASS_AT] == ELF_CLASS_64;
    unsigned long machine = field(start + ELF_MACHINE_AT, 2, big);
    if (own.machine == MACHINE_UNKNOWN)
        return;
    if (machine != own.machine) {
        char name[MACHINE_NAME_SIZE];
        name_machine(machine, wide, name);
        (void)snprintf(hint, HINT_SIZE, machine_hint, name);
    } else if (start[ELF_CLASS_AT] != own.elf_class) {
        (void)snprintf(hint, HINT_SIZE, kind_hint, wide ? "64-bit" : "32-bit");
    } else if (start[ELF_DATA_AT] != own.data) {
        (void)snprintf(hint, HINT_SIZE, kind_hint, big ? "big-endian" : "little-endian");
    }
}

void exec_format_hint(int program, char *hint)
{
    static const elf_kind own = {OWN_MACHINE, OWN_CLASS, OWN_DATA};
    exec_format_hint_for(program, own, hint);
}

void exec_format_hint_for(int program, const elf_kind &own, char *hint)
{
    unsigned char start[ELF_MACHINE_END];
    size_t length = 0;
    hint[0] = '\0';
    if (!read_up_to(program, start, sizeof start, length))
        return;
    /* A file cut short within the ELF magic is an ELF header cut short. */
    if (length > 0 && has_elf_magic(start, length)) {
        if (length == ELF_MACHINE_END && is_elf_ident(start, length))
            elf_hint(start, own, hint);
        return;
    }
    size_t mark = BYTE_ORDER_MARK_LENGTH;
    if (starts_with(start, length, byte_order_mark) && is_script(start + mark, length - mark))
        copy_hint(mark_hint, hint);
    else if (!is_script(start, length))
        copy_hint(no_script_hint, hint);
}

bool lacks_execute_permission(mode_t mode, uid_t owner, gid_t group, const launcher_user &user)
{
    if (user.user == 0)
        return (mode & EXECUTE_BITS) == 0;
    if (owner == user.user)
        return (mode & S_IXUSR) == 0;
    bool member = group == user.group;
    for (int i = 0; i < user.group_count; ++i)
        member = member || user.groups[i] == group;
    if (member)
        return (mode & S_IXGRP) == 0;
    return user.group_count >= 0 && (mode & S_IXOTH) == 0;
}

/* Every id is read, whoever the user is, so that every start makes the same
   calls. */
static void read_launcher_user(launcher_user &user)
{
    user.user = geteuid();
    user.group = getegid();
    user.group_count = getgroups(GROUPS_LIMIT, user.groups);
}

/* What the program path's mode tells of a refusal for permission; a noexec
   mount also refuses a file marked executable, and that gets no hint. */
static void permission_hint(const char *program_path, char *hint)
{
    struct stat file;
    if (stat(program_path, &file) != 0)
        return;
    if (S_ISDIR(file.st_mode)) {
        copy_hint(directory_hint, hint);
        return;
    }
    launcher_user user;
    read_launcher_user(user);
    if (S_ISREG(file.st_mode) &&
        lacks_execute_permission(file.st_mode, file.st_uid, file.st_gid, user))
        copy_hint(not_executable_hint, hint);
}

/* The fact behind the system's text, where the file tells one. */
static void system_error_hint(const char *program_path, int error, char *hint)
{
    hint[0] = '\0';
    if (error == EACCES) {
        permission_hint(program_path, hint);
    } else if (error == ENOEXEC) {
        int program = open_regular_file(program_path);
        if (program < 0)
            return;
        exec_format_hint(program, hint);
        close(program);
    }
}

/* What the program file asks for, if it is a regular file that can be read. */
static interpreter_kind interpreter_of(const char *program_path, char *interpreter)
{
    int program = open_regular_file(program_path);
    if (program < 0)
        return NO_INTERPRETER;
    interpreter_kind kind = read_interpreter(program, interpreter);
    close(program);
    return kind;
}

static bool is_missing(const char *path)
{
    struct stat file;
    return stat(path, &file) != 0 && errno == ENOENT;
}

void failure_reason(const char *program_path, int error, char *reason)
{
    char interpreter[INTERPRETER_SIZE];
    interpreter_kind kind =
        error == ENOENT ? interpreter_of(program_path, interpreter) : NO_INTERPRETER;
    if (kind == NO_INTERPRETER || !is_missing(interpreter)) {
        char hint[HINT_SIZE];
        system_error_hint(program_path, error, hint);
        (void)snprintf(reason, REASON_SIZE, "%s%s%s", strerror(error), hint[0] ? " " : "", hint);
        return;
    }
    missing_interpreter_reason(kind, interpreter, reason);
}

void missing_interpreter_reason(interpreter_kind kind, const char *interpreter, char *reason)
{
    if (kind == ELF_LOADER) {
        (void)snprintf(reason, REASON_SIZE, "its loader %s is missing", interpreter);
        return;
    }
    /* "#!/bin/sh" saved with Windows line endings asks for "/bin/sh\r". */
    char name[INTERPRETER_SIZE];
    (void)snprintf(name, sizeof name, "%s", interpreter);
    size_t length = strlen(name);
    bool windows_line_end = length > 0 && name[length - 1] == carriage_return;
    if (windows_line_end)
        name[length - 1] = '\0';
    (void)snprintf(reason, REASON_SIZE, "its interpreter %s%s is missing%s", name,
                   windows_line_end ? "\\r" : "",
                   windows_line_end ? " (the script has Windows line endings)" : "");
}

/* The length of the first line of a script's start: up to its newline or a zero
   byte, which ends it for the system too, or the end of a file shorter than a
   full read. 0 for a line that a full read cuts. */
static size_t first_line_length(const char *start, size_t length)
{
    for (size_t at = 0; at < length; ++at)
        if (start[at] == '\n' || start[at] == '\0')
            return at;
    return length < FIRST_LINE_SIZE ? length : 0;
}

/* Whether the start is going to fail for the interpreter that the carriage
   return makes, which the failure reason already explains. */
static bool fails_for_carriage_return(const char *start, size_t length)
{
    char interpreter[INTERPRETER_SIZE];
    if (read_script_interpreter(start, length, interpreter) == NO_INTERPRETER)
        return true;
    size_t end = strlen(interpreter);
    return interpreter[end - 1] == carriage_return && is_missing(interpreter);
}

/* The warning for a first line of `line_length` bytes, each carriage return
   written as "\r". */
static size_t write_warning(const char *program_path, const char *line, size_t line_length,
                            char *warning)
{
    int made = snprintf(warning, WARNING_SIZE, warning_start, program_path);
    if (made < 0 ||
        static_cast<size_t>(made) + 2 * line_length + sizeof warning_end > WARNING_SIZE) {
        warning[0] = '\0';
        return 0;
    }
    size_t at = static_cast<size_t>(made);
    for (size_t i = 0; i < line_length; ++i) {
        if (line[i] == carriage_return) {
            warning[at++] = '\\';
            warning[at++] = 'r';
        } else {
            warning[at++] = line[i];
        }
    }
    memcpy(warning + at, warning_end, sizeof warning_end);
    return at + sizeof warning_end - 1;
}

size_t windows_line_end_warning(const char *program_path, char *warning)
{
    warning[0] = '\0';
    int program = open_regular_file(program_path);
    if (program < 0)
        return 0;
    size_t length = windows_line_end_warning_of(program, program_path, warning);
    close(program);
    return length;
}

size_t windows_line_end_warning_of(int program, const char *program_path, char *warning)
{
    warning[0] = '\0';
    unsigned char start[FIRST_LINE_SIZE];
    size_t length = 0;
    bool read = read_up_to(program, start, sizeof start, length);
    const char *line = reinterpret_cast<const char *>(start);
    size_t line_length = read && is_script(start, length) ? first_line_length(line, length) : 0;
    if (line_length == 0 || line[line_length - 1] != carriage_return ||
        fails_for_carriage_return(line, length))
        return 0;
    return write_warning(program_path, line, line_length, warning);
}
