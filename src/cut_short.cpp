#include "cut_short.h"
#include "file_reads.h"
#include "system_calls.h"

#include <stdio.h>
#include <sys/stat.h>

enum { PT_LOAD_TYPE = 1, PT_INTERP_TYPE = 3 };

/* An end past every offset that read_at takes. */
static const unsigned long past_the_limit = OFFSET_LIMIT + 1UL;

static const char cut_fact[] = "the file is cut short: %u bytes; copy it again";
static const char cut_of_fact[] = "the file is cut short: %u of %u bytes; copy it again";

/* Where the part of `size` bytes at `offset` ends, or past_the_limit for one
   that ends past 2 GiB, which no sum here may wrap. */
static unsigned long part_end(unsigned long offset, unsigned long size)
{
    return offset > OFFSET_LIMIT || size > OFFSET_LIMIT - offset ? past_the_limit : offset + size;
}

/* Where the file's part of the segment in the program header `entry` ends, or
   0 for a segment that needs none of it. Only PT_INTERP's path and the PT_LOAD
   segments are read from the file to start the program. */
static unsigned long segment_end(const unsigned char *entry, const elf_layout &elf, bool big)
{
    unsigned long type = field(entry, 4, big);
    if (type != PT_LOAD_TYPE && type != PT_INTERP_TYPE)
        return 0;
    unsigned long offset = 0, size = 0;
    if (!read_word(entry + elf.segment_offset_at, elf.word_size, big, offset) ||
        !read_word(entry + elf.segment_size_at, elf.word_size, big, size))
        return past_the_limit;
    return type == PT_LOAD_TYPE && size == 0 ? 0 : part_end(offset, size);
}

/* Where the last part that the program headers at `headers`, `count` of them,
   name ends, at least `least`; 0 where one cannot be read. */
static unsigned long segments_end(int program, unsigned long headers, unsigned long count,
                                  const elf_layout &elf, bool big, unsigned long least)
{
    unsigned long end = least;
    for (unsigned long i = 0; i < count; ++i) {
        unsigned char entry[PROGRAM_HEADER_MAX];
        /* The headers lie within the file, below 2 GiB, by now. */
        if (!read_at(program, headers + i * elf.program_header_size, entry,
                     elf.program_header_size))
            return 0;
        unsigned long part = segment_end(entry, elf, big);
        if (part > end)
            end = part;
    }
    return end;
}

bool is_cut_short(int program, const unsigned char *start, file_extent &extent)
{
    struct stat file;
    if (fstat(program, &file) != 0 || static_cast<unsigned long>(file.st_size) > OFFSET_LIMIT)
        return false;
    extent.size = static_cast<unsigned long>(file.st_size);
    extent.needed = 0;
    const elf_layout &elf = elf_layout_of(start);
    bool big = start[ELF_DATA_AT] == ELF_DATA_BIG_ENDIAN;
    unsigned char header[ELF_HEADER_MAX];
    if (extent.size < elf.header_size)
        return true;
    if (!read_at(program, 0, header, elf.header_size))
        return false;
    unsigned long headers = 0;
    bool placed = read_word(header + elf.headers_offset_at, elf.word_size, big, headers);
    unsigned long entry_size = field(header + elf.header_size_at, 2, big);
    unsigned long count = field(header + elf.header_count_at, 2, big);
    if (count == 0 || entry_size != elf.program_header_size || count > PROGRAM_HEADERS_LIMIT)
        return false;
    unsigned long table_end = placed ? part_end(headers, count * entry_size) : past_the_limit;
    if (table_end > extent.size)
        return true;
    unsigned long needed = segments_end(program, headers, count, elf, big,
                                        table_end > elf.header_size ? table_end : elf.header_size);
    extent.needed = needed > OFFSET_LIMIT ? 0 : needed;
    return needed > extent.size;
}

bool file_is_cut_short(int program, file_extent &extent)
{
    unsigned char start[ELF_MACHINE_END];
    return read_at(program, 0, start, sizeof start) && is_elf_ident(start, sizeof start) &&
           is_cut_short(program, start, extent);
}

void cut_short_fact(const file_extent &extent, char *fact)
{
    /* Both fit in 32 bits: a file's size is below 2 GiB here. */
    if (extent.needed > 0)
        (void)snprintf(fact, CUT_SHORT_FACT_SIZE, cut_of_fact, static_cast<unsigned>(extent.size),
                       static_cast<unsigned>(extent.needed));
    else
        (void)snprintf(fact, CUT_SHORT_FACT_SIZE, cut_fact, static_cast<unsigned>(extent.size));
}

bool cut_short_fact_of(const char *program_path, char *fact)
{
    int program = open_regular_file(program_path);
    if (program < 0)
        return false;
    file_extent extent;
    bool cut = file_is_cut_short(program, extent);
    close_quietly(program);
    if (cut)
        cut_short_fact(extent, fact);
    return cut;
}
