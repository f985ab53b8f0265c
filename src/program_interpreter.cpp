#include "program_interpreter.h"
#include "file_reads.h"

#include <string.h>

enum { PT_INTERP_TYPE = 3 };

static const char script_mark[] = "#!";

/* Reads the headers of the ELF file open at `program`, whose first bytes
   `ident` hold a whole ident, as the system does: the ELF header, the program
   headers up to the first PT_INTERP and the path it names. */
static interpreter_kind read_elf_loader(int program, const unsigned char *ident, char *interpreter)
{
    const elf_layout &elf = elf_layout_of(ident);
    bool big = ident[ELF_DATA_AT] == ELF_DATA_BIG_ENDIAN;
    unsigned char header[ELF_HEADER_MAX];
    unsigned char entry[PROGRAM_HEADER_MAX];
    unsigned long headers = 0;
    if (!read_at(program, 0, header, elf.header_size) ||
        !read_word(header + elf.headers_offset_at, elf.word_size, big, headers))
        return NO_INTERPRETER;
    unsigned long entry_size = field(header + elf.header_size_at, 2, big);
    unsigned long count = field(header + elf.header_count_at, 2, big);
    if (entry_size != elf.program_header_size || count > PROGRAM_HEADERS_LIMIT)
        return NO_INTERPRETER;
    for (unsigned long i = 0; i < count; ++i) {
        /* read_at refuses a start past 2 GiB, and a few headers past one within
           it cannot wrap an unsigned long. */
        if (!read_at(program, headers + i * entry_size, entry, entry_size))
            return NO_INTERPRETER;
        if (field(entry, 4, big) != PT_INTERP_TYPE)
            continue;
        unsigned long offset = 0, size = 0;
        /* The path and its closing zero, which the system insists on. */
        unsigned char *path = reinterpret_cast<unsigned char *>(interpreter);
        if (!read_word(entry + elf.segment_offset_at, elf.word_size, big, offset) ||
            !read_word(entry + elf.segment_size_at, elf.word_size, big, size) || size < 2 ||
            size > INTERPRETER_SIZE || !read_at(program, offset, path, size) ||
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
    return read_elf_loader(program, start, interpreter);
}
