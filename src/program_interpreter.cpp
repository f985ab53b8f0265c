#include "program_interpreter.h"
#include "file_reads.h"

#include <string.h>

enum {
    ELF_HEADER_MAX = 64,
    PROGRAM_HEADER_MAX = 56,
    PROGRAM_HEADERS_LIMIT = 256,
    PT_INTERP_TYPE = 3
};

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
interpreter_kind read_script_interpreter(const char *line, size_t length, char *interpreter)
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

bool is_script(const unsigned char *start, size_t length)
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
