/*
 * Walks a 32-bit ELF file from its header to the names of the libraries it needs, with bounded
 * reads at each stage. read_needed_libraries leads: the program headers give the byte order and
 * the segments, the dynamic segment gives string offsets and the table's address, and the PT_LOAD
 * segments turn that address into a place in the file, where the names are read. The order is
 * fixed, since each stage works on what the one before it found. A stage that fails ends the walk,
 * and its status is handed back without names.
 */
#include "elf_dynamic.h"

#include "file_reads.h"

#include <algorithm>
#include <cstring>

namespace {

// The names ending in _AT are byte offsets: the PROGRAM_ ones count from the start of the file
// header, the SEGMENT_ ones from the start of one program header. A program header's type stands
// at offset 0 and so has no name here.
enum {
    ELF32_HEADER_SIZE = 52,
    PROGRAM_HEADERS_AT = 28,
    PROGRAM_HEADER_SIZE_AT = 42,
    PROGRAM_COUNT_AT = 44,
    PROGRAM_HEADER_SIZE = 32,
    SEGMENT_OFFSET_AT = 4,
    SEGMENT_ADDRESS_AT = 8,
    SEGMENT_FILE_SIZE_AT = 16,
    PT_LOAD = 1,
    PT_DYNAMIC = 2,
    ENTRY_SIZE = 8,
    WORD_SIZE = 4,
    DT_NULL = 0,
    DT_NEEDED = 1,
    DT_STRTAB = 5,
    DT_STRSZ = 10
};

// read_segments fills this by position, so the order of the fields must match its braces.
struct segment {
    unsigned long type, offset, address, file_size;
};

// Offsets are kept rather than names because DT_STRTAB may come after the DT_NEEDED entries. A
// table_size still 0, for want of DT_STRSZ, makes read_name refuse every offset as malformed.
struct dynamic_entries {
    std::vector<unsigned long> needed; /* offsets into the string table */
    bool has_table = false;
    unsigned long table_address = 0, table_size = 0;
};

/* A value of 32 bits in the file's byte order. */
unsigned long word_at(const unsigned char *at, bool big)
{
    return field(at, WORD_SIZE, big);
}

dynamic_status read_segments(int file, std::vector<segment> &segments, bool &big)
{
    unsigned char header[ELF32_HEADER_SIZE];
    if (!read_at(file, 0, header, sizeof header) || !is_elf_ident(header, sizeof header) ||
        header[ELF_CLASS_AT] != ELF_CLASS_32)
        return DYNAMIC_NO_HEADERS;
    // Settled before the first field of several bytes is read, since each of them depends on it.
    big = header[ELF_DATA_AT] == ELF_DATA_BIG_ENDIAN;
    unsigned long headers = word_at(header + PROGRAM_HEADERS_AT, big);
    unsigned long entry_size = field(header + PROGRAM_HEADER_SIZE_AT, 2, big);
    unsigned long count = field(header + PROGRAM_COUNT_AT, 2, big);
    // Tested before the entry size: a relocatable object has 0 for both, and is a file without a
    // dynamic section, not a broken one.
    if (count == 0)
        return DYNAMIC_NONE;
    if (entry_size != PROGRAM_HEADER_SIZE)
        return DYNAMIC_NO_HEADERS;
    if (count > PROGRAM_HEADERS_READ_LIMIT)
        return DYNAMIC_TOO_LARGE;
    // At most 256 * 32 = 8192 bytes, whatever the file claims.
    std::vector<unsigned char> table(count * PROGRAM_HEADER_SIZE);
    /* read_at refuses a start past 2 GiB, and 256 headers past one within it
       cannot wrap an unsigned long. */
    if (!read_at(file, headers, table.data(), table.size()))
        return DYNAMIC_NO_HEADERS;
    for (unsigned long i = 0; i < count; ++i) {
        const unsigned char *entry = table.data() + i * PROGRAM_HEADER_SIZE;
        segments.push_back({word_at(entry, big), word_at(entry + SEGMENT_OFFSET_AT, big),
                            word_at(entry + SEGMENT_ADDRESS_AT, big),
                            word_at(entry + SEGMENT_FILE_SIZE_AT, big)});
    }
    return DYNAMIC_READ;
}

/* The entries up to DT_NULL or the segment's end. */
dynamic_status read_entries(int file, const segment &dynamic, bool big, dynamic_entries &entries)
{
    // The division drops an entry cut short: 20 bytes hold 2 entries, and the last 4 bytes are not
    // read.
    unsigned long count = dynamic.file_size / ENTRY_SIZE;
    bool cut = count > DYNAMIC_ENTRIES_LIMIT;
    // A longer segment is no failure yet: if DT_NULL stands among the first 4096 entries, the
    // section was read whole.
    if (cut)
        count = DYNAMIC_ENTRIES_LIMIT;
    std::vector<unsigned char> bytes(count * ENTRY_SIZE);
    if (!read_at(file, dynamic.offset, bytes.data(), bytes.size()))
        return DYNAMIC_MALFORMED;
    for (unsigned long i = 0; i < count; ++i) {
        unsigned long tag = word_at(bytes.data() + i * ENTRY_SIZE, big);
        unsigned long value = word_at(bytes.data() + i * ENTRY_SIZE + WORD_SIZE, big);
        if (tag == DT_NULL)
            return DYNAMIC_READ;
        if (tag == DT_NEEDED && entries.needed.size() == NEEDED_LIMIT)
            return DYNAMIC_TOO_LARGE;
        if (tag == DT_NEEDED)
            entries.needed.push_back(value);
        else if (tag == DT_STRTAB) {
            entries.has_table = true;
            entries.table_address = value;
        } else if (tag == DT_STRSZ)
            entries.table_size = value;
    }
    // Reached only when no DT_NULL was met; a segment that ends without one is still taken as
    // read.
    return cut ? DYNAMIC_TOO_LARGE : DYNAMIC_READ;
}

/* Where the string table lies in the file: within the file's part of the
   PT_LOAD segment that its address falls in, the whole of it. */
bool table_offset(const std::vector<segment> &segments, const dynamic_entries &entries,
                  unsigned long &offset)
{
    for (const segment &s : segments) {
        // The comparison with s.address comes first, so that the subtraction cannot wrap.
        if (s.type != PT_LOAD || entries.table_address < s.address ||
            entries.table_address - s.address >= s.file_size)
            continue;
        // A table at 0x8120 in a segment loaded at 0x8000 from file offset 0x1000 lies 0x120 into
        // it, so at 0x1120 in the file.
        unsigned long into = entries.table_address - s.address;
        // The bounds are written as subtractions, since sums of values from the file could wrap
        // where unsigned long has 32 bits. The first segment that holds the address decides; later
        // ones are not tried.
        if (entries.table_size > s.file_size - into || s.offset > OFFSET_LIMIT ||
            into > OFFSET_LIMIT - s.offset)
            return false;
        offset = s.offset + into;
        return true;
    }
    return false;
}

/* The name at `at` in the string table of `size` bytes at `offset`. */
dynamic_status read_name(int file, unsigned long offset, unsigned long size, unsigned long at,
                         std::string &name)
{
    if (at >= size)
        return DYNAMIC_MALFORMED;
    /* The longest name and its zero, or the rest of the table. */
    bool table_goes_on = size - at > LIBRARY_NAME_LIMIT;
    // In a table of 1000 bytes, a name at 100 has 900 bytes after it, so 256 are read, and no zero
    // among them means a name too long. At 900 only 100 are left, and no zero there means a name
    // cut short.
    unsigned long length = table_goes_on ? LIBRARY_NAME_LIMIT + 1 : size - at;
    unsigned char bytes[LIBRARY_NAME_LIMIT + 1];
    // table_offset has kept offset within OFFSET_LIMIT, so the subtraction cannot wrap.
    if (at > OFFSET_LIMIT - offset || !read_at(file, offset + at, bytes, length))
        return DYNAMIC_MALFORMED;
    const void *end = std::memchr(bytes, '\0', length);
    if (end == nullptr)
        return table_goes_on ? DYNAMIC_TOO_LARGE : DYNAMIC_MALFORMED;
    name.assign(reinterpret_cast<const char *>(bytes),
                static_cast<const unsigned char *>(end) - bytes);
    return name.empty() ? DYNAMIC_MALFORMED : DYNAMIC_READ;
}

} // namespace

needed_libraries read_needed_libraries(int file)
{
    needed_libraries found = {DYNAMIC_NONE, {}};
    std::vector<segment> segments;
    bool big = false;
    found.status = read_segments(file, segments, big);
    if (found.status != DYNAMIC_READ)
        return found;
    auto dynamic = std::find_if(segments.rbegin(), segments.rend(),
                                [](const segment &s) { return s.type == PT_DYNAMIC; });
    if (dynamic == segments.rend()) {
        found.status = DYNAMIC_NONE;
        return found;
    }
    dynamic_entries entries;
    found.status = read_entries(file, *dynamic, big, entries);
    // A file that needs no libraries ends here as read, with no names, and is not asked for a
    // string table.
    if (found.status != DYNAMIC_READ || entries.needed.empty())
        return found;
    unsigned long offset = 0;
    if (!entries.has_table || !table_offset(segments, entries, offset)) {
        found.status = DYNAMIC_MALFORMED;
        return found;
    }
    // Gathered apart, so that a failure at a later name leaves found.names empty.
    std::vector<std::string> names;
    for (unsigned long at : entries.needed) {
        std::string name;
        found.status = read_name(file, offset, entries.table_size, at, name);
        if (found.status != DYNAMIC_READ)
            return found;
        names.push_back(name);
    }
    found.names = names;
    return found;
}
