#include "interpreter.h"
#include "launch_settings.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum {
    /* The start of a script read for its "#!" line, as the system reads it. */
    FIRST_LINE_SIZE = 256,
    ELF_IDENT_SIZE = 16,
    ELF_CLASS_AT = 4,
    ELF_DATA_AT = 5,
    ELF_CLASS_32 = 1,
    ELF_CLASS_64 = 2,
    ELF_DATA_LITTLE_ENDIAN = 1,
    ELF_DATA_BIG_ENDIAN = 2,
    ELF_HEADER_MAX = 64,
    PROGRAM_HEADER_MAX = 56,
    PROGRAM_HEADERS_LIMIT = 256,
    PT_INTERP_TYPE = 3
};

/* Offsets past this are refused: no program file on the device comes near it,
   and every offset then fits a 32-bit off_t. */
static const unsigned long offset_limit = 0x7fffffffUL;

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

static const char script_mark[] = "#!";
static const char elf_mark[] = "\x7f"
                               "ELF";

/* Reads up to `size` bytes, stopping early only at the end of the file or an
   error; gives how many it read. */
static size_t read_fully(int file, unsigned char *bytes, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t got = read(file, bytes + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

/* Reads `size` bytes at `offset`, all of them or fails. */
static bool read_at(int file, unsigned long offset, unsigned char *bytes, size_t size)
{
    return offset <= offset_limit && lseek(file, static_cast<off_t>(offset), SEEK_SET) >= 0 &&
           read_fully(file, bytes, size) == size;
}

/* An unsigned field of 2 or 4 bytes in the file's byte order. */
static unsigned long field(const unsigned char *at, size_t size, bool big_endian)
{
    unsigned long value = 0;
    for (size_t i = 0; i < size; ++i)
        value = (value << 8) | at[big_endian ? i : size - 1 - i];
    return value;
}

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
        if (headers > offset_limit ||
            !read_at(program, headers + i * entry_size, entry, elf.program_header_size))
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

interpreter_kind read_interpreter(int program, char *interpreter)
{
    unsigned char start[FIRST_LINE_SIZE] = {0};
    size_t length = read_fully(program, start, sizeof start);
    const char *line = reinterpret_cast<const char *>(start);
    if (length >= sizeof script_mark - 1 && memcmp(line, script_mark, sizeof script_mark - 1) == 0)
        return read_script_interpreter(line, length, interpreter);
    if (length >= ELF_IDENT_SIZE && memcmp(line, elf_mark, sizeof elf_mark - 1) == 0 &&
        (start[ELF_CLASS_AT] == ELF_CLASS_32 || start[ELF_CLASS_AT] == ELF_CLASS_64) &&
        (start[ELF_DATA_AT] == ELF_DATA_LITTLE_ENDIAN || start[ELF_DATA_AT] == ELF_DATA_BIG_ENDIAN))
        return read_elf_loader(program, start, interpreter);
    return NO_INTERPRETER;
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
        (void)snprintf(reason, REASON_SIZE, "%s", strerror(error));
        return;
    }
    if (kind == ELF_LOADER) {
        (void)snprintf(reason, REASON_SIZE, "its loader %s is missing", interpreter);
        return;
    }
    /* "#!/bin/sh" saved with Windows line endings asks for "/bin/sh\r". */
    size_t length = strlen(interpreter);
    bool windows_line_end = interpreter[length - 1] == '\r';
    if (windows_line_end)
        interpreter[length - 1] = '\0';
    (void)snprintf(reason, REASON_SIZE, "its interpreter %s%s is missing%s", interpreter,
                   windows_line_end ? "\\r" : "",
                   windows_line_end ? " (the script has Windows line endings)" : "");
}
