#include "program_interpreter.h"
#include "file_reads.h"

#include <string.h>

enum {
    ELF_HEADER_MAX = 64,
    PROGRAM_HEADER_MAX = 56,
    PROGRAM_HEADERS_LIMIT = 256,
    PT_INTERP_TYPE = 3
};

/* Where the fields that lead to PT_INTERP lie, in one class of ELF file; each
   fits a byte, which keeps the card binary small. */
struct elf_layout {
    unsigned char header_size;
    unsigned char word_size; /* of addresses and offsets: 4 or 8 */
    unsigned char headers_offset_at, header_size_at, header_count_at;
    unsigned char program_header_size;
    unsigned char segment_offset_at, segment_size_at;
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

/* Reads `size` bytes at `offset` as read_at does, and tells in `end` where
   they end: past the file's end, for a read that fails, where the file is
   cut short. An end that wraps past 4 GiB comes out small, and so tells of no
   cut. */
static bool read_part(int program, unsigned long offset, unsigned char *bytes, size_t size,
                      unsigned long &end)
{
    end = offset + size;
    return read_at(program, offset, bytes, size);
}

interpreter_kind read_elf_loader(int program, const unsigned char *ident, char *interpreter,
                                 unsigned long &end)
{
    const elf_layout &elf = ident[ELF_CLASS_AT] == ELF_CLASS_64 ? elf64 : elf32;
    bool big = ident[ELF_DATA_AT] == ELF_DATA_BIG_ENDIAN;
    unsigned char header[ELF_HEADER_MAX];
    unsigned char entry[PROGRAM_HEADER_MAX];
    unsigned long headers = 0;
    if (!read_part(program, 0, header, elf.header_size, end) ||
        !word(header + elf.headers_offset_at, elf.word_size, big, headers))
        return NO_INTERPRETER;
    unsigned long entry_size = field(header + elf.header_size_at, 2, big);
    unsigned long count = field(header + elf.header_count_at, 2, big);
    if (entry_size != elf.program_header_size || count > PROGRAM_HEADERS_LIMIT)
        return NO_INTERPRETER;
    for (unsigned long i = 0; i < count; ++i) {
        /* read_at refuses a start past 2 GiB, and a few headers past one within
           it cannot wrap an unsigned long. */
        if (!read_part(program, headers + i * entry_size, entry, entry_size, end))
            return NO_INTERPRETER;
        if (field(entry, 4, big) != PT_INTERP_TYPE)
            continue;
        unsigned long offset = 0, size = 0;
        /* The path and its closing zero, which the system insists on. */
        unsigned char *path = reinterpret_cast<unsigned char *>(interpreter);
        if (!word(entry + elf.segment_offset_at, elf.word_size, big, offset) ||
            !word(entry + elf.segment_size_at, elf.word_size, big, size) || size < 2 ||
            size > INTERPRETER_SIZE || !read_part(program, offset, path, size, end) ||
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

/* Where the first word after "#!" and any blanks starts. */
static size_t interpreter_start(const char *line, size_t length)
{
    size_t at = sizeof script_mark - 1;
    while (at < length && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    return at;
}

bool names_no_interpreter(const char *line, size_t length)
{
    size_t at = interpreter_start(line, length);
    return at < length ? ends_word(line[at]) : length < FIRST_LINE_SIZE;
}

/* The first word after "#!" and any blanks, which the system takes whole. */
interpreter_kind read_script_interpreter(const char *line, size_t length, char *interpreter)
{
    size_t at = interpreter_start(line, length);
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
    if (!is_elf_ident(start, length))
        return NO_INTERPRETER;
    unsigned long end = 0;
    return read_elf_loader(program, start, interpreter, end);
}
