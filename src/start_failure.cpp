#include "start_failure.h"
#include "cut_short.h"
#include "file_reads.h"
#include "function_attributes.h"
#include "program_interpreter.h"
#include "system_calls.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { EXECUTE_BITS = S_IXUSR | S_IXGRP | S_IXOTH };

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

static const char carriage_return = '\r';

const char launcher_itself[] = "it is this launcher itself";

static const char machine_hint[] = "(it is a program for %s)";
static const char other_machine[] = "another processor";
static const char wide_class[] = "64-bit ";
static const char kind_hint[] = "(it is a %s program)";
static const char fact_hint[] = "(%s)";
static const char mark_hint[] = "(the script starts with a byte-order mark; save it without one)";
static const char no_script_hint[] = "(it has no #! line naming its interpreter)";
static const char no_interpreter_hint[] = "(its #! line names no interpreter)";
static const char directory_hint[] = "(it is a directory)";
static const char not_executable_hint[] = "(it is not marked executable)";
static const char next_word_hint[] =
    "(launcher.conf's first word is the name; the next, \"%s\", is not read)";
static const char windows_line_ends[] = " (the script has Windows line endings)";

static const char warning_start[] = "Warning: ";
static const char warning_middle[] = " has Windows line endings; its first line reads \"";
static const char warning_end[] = "\"\n";

/* The longest program path and first line fit, both shown. */
typedef char warning_fits[WARNING_SIZE - SHOWN_LINE_SIZE - SHOWN_PATH_SIZE >=
                                  sizeof warning_start + sizeof warning_middle + sizeof warning_end
                              ? 1
                              : -1];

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

/* An ELF file cut short is named so, by its size: copied again, it may well
   run. Another machine's is named by what it is for; one of the launcher's
   machine, by its class or byte order where that is not the launcher's. */
static void elf_hint(int program, const unsigned char *start, const elf_kind &own, char *hint)
{
    bool big = start[ELF_DATA_AT] == ELF_DATA_BIG_ENDIAN;
    bool wide = start[ELF_CLASS_AT] == ELF_CLASS_64;
    unsigned long machine = field(start + ELF_MACHINE_AT, 2, big);
    file_extent extent;
    if (is_cut_short(program, start, extent)) {
        char fact[CUT_SHORT_FACT_SIZE];
        cut_short_fact(extent, fact);
        (void)snprintf(hint, HINT_SIZE, fact_hint, fact);
    } else if (own.machine == MACHINE_UNKNOWN) {
        return;
    } else if (machine != own.machine) {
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
    unsigned char start[FIRST_LINE_SIZE];
    size_t length = 0;
    hint[0] = '\0';
    if (!read_up_to(program, start, sizeof start, length))
        return;
    /* A file cut short within the ELF magic is an ELF header cut short, and
       one cut before its machine tells nothing. */
    if (length > 0 && has_elf_magic(start, length)) {
        if (length >= ELF_MACHINE_END && is_elf_ident(start, length))
            elf_hint(program, start, own, hint);
        return;
    }
    size_t mark = BYTE_ORDER_MARK_LENGTH;
    const char *line = reinterpret_cast<const char *>(start);
    if (starts_with(start, length, byte_order_mark) && is_script(start + mark, length - mark))
        copy_hint(mark_hint, hint);
    else if (!is_script(start, length))
        copy_hint(no_script_hint, hint);
    else if (names_no_interpreter(line, length))
        copy_hint(no_interpreter_hint, hint);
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

/* Whether the regular file of `file` gives the launcher's user no execute
   bit. */
static bool marked_not_executable(const struct stat &file)
{
    launcher_user user;
    read_launcher_user(user);
    return S_ISREG(file.st_mode) &&
           lacks_execute_permission(file.st_mode, file.st_uid, file.st_gid, user);
}

bool is_not_marked_executable(const char *path)
{
    struct stat file;
    return stat(path, &file) == 0 && marked_not_executable(file);
}

/* What the program path's mode tells of a refusal for permission; a noexec
   mount also refuses a file marked executable, and that gets no hint. */
static void permission_hint(const char *program_path, char *hint)
{
    struct stat file;
    if (stat(program_path, &file) != 0)
        return;
    if (S_ISDIR(file.st_mode))
        copy_hint(directory_hint, hint);
    else if (marked_not_executable(file))
        copy_hint(not_executable_hint, hint);
}

static bool is_missing(const char *path)
{
    struct stat file;
    return stat(path, &file) != 0 && errno == ENOENT;
}

void missing_program_hint(const char *name, const char *next_word, char *hint)
{
    hint[0] = '\0';
    if (name[0] == '/') {
        copy_hint(absolute_name_hint, hint);
    } else if (next_word[0] != '\0') {
        char shown[SHOWN_BYTE_SIZE * WORD_QUOTED + 1];
        size_t length = strlen(next_word);
        size_t quoted = WORD_QUOTED;
        show_bytes(next_word, length < quoted ? length : quoted, shown);
        (void)snprintf(hint, HINT_SIZE, next_word_hint, shown);
    }
}

/* The same for the name `name` that launcher.conf in the current directory
   gives, read again there for the word after it; only a name that is no path
   from "/" needs it. */
static void missing_name_hint(const char *name, char *hint)
{
    char word[NAME_SIZE];
    word[0] = '\0';
    if (name[0] != '/') {
        char again[NAME_SIZE];
        (void)read_program_name(again, word);
    }
    missing_program_hint(name, word, hint);
}

/* The fact behind the system's text, where the file, its mode or
   launcher.conf tells one. */
static void system_error_hint(const char *program_path, int error, const char *name, char *hint)
{
    hint[0] = '\0';
    if (error == EACCES) {
        permission_hint(program_path, hint);
    } else if (error == ENOEXEC || error == EIO) {
        int program = open_regular_file(program_path);
        if (program < 0)
            return;
        exec_format_hint(program, hint);
        close_quietly(program);
    } else if (error == ENOENT && name != NULL && is_missing(program_path)) {
        missing_name_hint(name, hint);
    }
}

/* What the program file asks for, if it is a regular file that can be read. */
static interpreter_kind interpreter_of(const char *program_path, char *interpreter)
{
    int program = open_regular_file(program_path);
    if (program < 0)
        return NO_INTERPRETER;
    interpreter_kind kind = read_interpreter(program, interpreter);
    close_quietly(program);
    return kind;
}

/* A copy cut short is said so whatever the system's error: for want of its
   bytes the start fails in as many ways as there are kernels, Linux 2.4's
   with "Cannot allocate memory" for an ELF header cut, or "No such file or
   directory" for the garbage a cut PT_INTERP leaves of the loader's path. */
static bool cut_short_hint(const char *program_path, char *hint)
{
    char fact[CUT_SHORT_FACT_SIZE];
    if (!cut_short_fact_of(program_path, fact))
        return false;
    (void)snprintf(hint, HINT_SIZE, fact_hint, fact);
    return true;
}

void RARELY_RUN failure_reason(const char *program_path, int error, char *reason, const char *name)
{
    char interpreter[INTERPRETER_SIZE];
    char hint[HINT_SIZE];
    bool cut = cut_short_hint(program_path, hint);
    interpreter_kind kind =
        !cut && error == ENOENT ? interpreter_of(program_path, interpreter) : NO_INTERPRETER;
    if (kind != NO_INTERPRETER && is_missing(interpreter)) {
        missing_interpreter_reason(kind, interpreter, reason);
        return;
    }
    if (!cut)
        system_error_hint(program_path, error, name, hint);
    (void)snprintf(reason, REASON_SIZE, "%s%s%s", strerror(error), hint[0] ? " " : "", hint);
}

void missing_interpreter_reason(interpreter_kind kind, const char *interpreter, char *reason)
{
    char shown[SHOWN_BYTE_SIZE * INTERPRETER_SIZE];
    size_t length = strlen(interpreter);
    show_bytes(interpreter, length, shown);
    /* "#!/bin/sh" saved with Windows line endings asks for "/bin/sh\r". */
    bool windows_line_end =
        kind == SCRIPT_INTERPRETER && length > 0 && interpreter[length - 1] == carriage_return;
    (void)snprintf(reason, REASON_SIZE, "its %s %s is missing%s",
                   kind == ELF_LOADER ? "loader" : "interpreter", shown,
                   windows_line_end ? windows_line_ends : "");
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

/* Copies the text `text`, of `size` bytes with its zero, to `at`; gives its
   length. */
static size_t put_text(char *at, const char *text, size_t size)
{
    memcpy(at, text, size);
    return size - 1;
}

/* The warning for a first line of `line_length` bytes, the path and the line
   shown as show_bytes shows them; none where they might not fit. */
static size_t write_warning(const char *program_path, const char *line, size_t line_length,
                            char *warning)
{
    size_t path_length = strlen(program_path);
    if (sizeof warning_start + SHOWN_BYTE_SIZE * path_length + sizeof warning_middle +
            SHOWN_BYTE_SIZE * line_length + sizeof warning_end >
        WARNING_SIZE)
        return 0;
    size_t at = put_text(warning, warning_start, sizeof warning_start);
    at += show_bytes(program_path, path_length, warning + at);
    at += put_text(warning + at, warning_middle, sizeof warning_middle);
    at += show_bytes(line, line_length, warning + at);
    at += put_text(warning + at, warning_end, sizeof warning_end);
    return at;
}

size_t windows_line_end_warning(const char *program_path, char *warning)
{
    int program = open_regular_file(program_path);
    if (program < 0)
        return 0;
    size_t length = windows_line_end_warning_of(program, program_path, warning);
    close_quietly(program);
    return length;
}

size_t windows_line_end_warning_of(int program, const char *program_path, char *warning)
{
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
