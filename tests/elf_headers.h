// ELF files made byte by byte for the tests: a header for any machine, class
// and byte order, an ARM program with section headers, one of them for its
// build attributes, and a program or library laid out as a linker does, with
// its loader and the libraries it needs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace elf {

enum : uint16_t {
    x86 = 3,
    mips = 8,
    powerpc = 20,
    powerpc64 = 21,
    arm = 40,
    x86_64 = 62,
    aarch64 = 183,
    riscv = 243
};

const uint32_t arm_attributes_type = 0x70000003;

// `value` as `size` bytes at `at`, in the given byte order.
inline void put(std::string &bytes, size_t at, uint64_t value, size_t size, bool big)
{
    for (size_t i = 0; i < size; ++i)
        bytes[at + (big ? size - 1 - i : i)] = char((value >> (8 * i)) & 0xff);
}

// `value` as `size` bytes in the given byte order.
inline std::string bytes_of(uint64_t value, size_t size, bool big)
{
    std::string bytes(size, '\0');
    put(bytes, 0, value, size, big);
    return bytes;
}

// The ELF header of an executable with no program or section headers.
inline std::string header(uint16_t machine, bool wide = false, bool big = false)
{
    std::string bytes(wide ? 64 : 52, '\0');
    bytes.replace(0, 4,
                  "\x7f"
                  "ELF");
    bytes[4] = wide ? 2 : 1;
    bytes[5] = big ? 2 : 1;
    bytes[6] = 1;                                       // EV_CURRENT
    put(bytes, 16, 2, 2, big);                          // ET_EXEC
    put(bytes, 18, machine, 2, big);                    // e_machine
    put(bytes, 20, 1, 4, big);                          // e_version
    put(bytes, wide ? 52 : 40, wide ? 64 : 52, 2, big); // e_ehsize
    return bytes;
}

// EABI versions in e_flags' top byte, and GCC's float flags beside them.
const uint32_t old_abi_soft_float = 0x00000200;
const uint32_t eabi5_soft_float = 0x05000200;
const uint32_t eabi5_hard_float = 0x05000400;

// The ELF file `bytes` with `flags` for its 32-bit header's e_flags.
inline std::string flagged(std::string bytes, uint32_t flags, bool big = false)
{
    put(bytes, 36, flags, 4, big);
    return bytes;
}

struct Section {
    uint32_t type;
    std::string contents;
    uint64_t offset = 0; // sh_offset, 0 for where the contents lie
    uint64_t size = 0;   // sh_size, 0 for the contents' size
};

struct ArmProgram {
    std::vector<Section> sections;
    bool big = false;
    uint16_t machine = arm;
    int header_size_change = 0;  // to e_shentsize
    int count_change = 0;        // to e_shnum
    uint64_t headers_offset = 0; // e_shoff, 0 for right after the contents
    uint32_t flags = 0;          // e_flags: 0 for the old ABI, 0x05000000 for EABI 5
};

// An ARM ELF file: its header, the sections' contents, then their headers.
inline std::string arm_program(const ArmProgram &p)
{
    std::string bytes = header(p.machine, false, p.big);
    std::vector<uint64_t> offsets;
    for (const Section &s : p.sections) {
        offsets.push_back(bytes.size());
        bytes += s.contents;
    }
    uint64_t headers = bytes.size();
    for (size_t i = 0; i < p.sections.size(); ++i) {
        const Section &s = p.sections[i];
        std::string entry(40, '\0');
        put(entry, 4, s.type, 4, p.big);
        put(entry, 16, s.offset ? s.offset : offsets[i], 4, p.big);
        put(entry, 20, s.size ? s.size : s.contents.size(), 4, p.big);
        bytes += entry;
    }
    put(bytes, 32, p.headers_offset ? p.headers_offset : headers, 4, p.big);
    put(bytes, 36, p.flags, 4, p.big);
    put(bytes, 46, 40 + p.header_size_change, 2, p.big);
    put(bytes, 48, p.sections.size() + p.count_change, 2, p.big);
    return bytes;
}

// A build attributes section of one vendor's part, as a compiler writes it:
// the format 'A', the part's length, the vendor's name, then the file's
// attributes with their tag (1) and size. The lengths are in the file's byte
// order.
inline std::string attributes(const std::string &file_attributes, bool big = false,
                              const std::string &vendor = "aeabi")
{
    std::string file = "\x01" + bytes_of(1 + 4 + file_attributes.size(), 4, big) + file_attributes;
    std::string part = vendor + '\0' + file;
    return "A" + bytes_of(4 + part.size(), 4, big) + part;
}

const uint32_t pt_null = 0, pt_load = 1, pt_dynamic = 2, pt_interp = 3;
const uint16_t et_rel = 1, et_exec = 2, et_dyn = 3;
const uint32_t dt_null = 0, dt_needed = 1, dt_strtab = 5, dt_strsz = 10, dt_debug = 21;
// Where the PT_LOAD segment that maps the whole file starts in memory.
const uint32_t load_address = 0x10000;

// A 32-bit ELF program or library as a linker lays one out: the ELF header,
// the program headers (PT_LOAD of the whole file, then PT_INTERP and
// PT_DYNAMIC where there are such), the loader's path, the dynamic section's
// strings and entries, then the build attributes and the section headers.
// The fields after `machine` plant the faults of a hostile file.
struct Linked {
    std::vector<std::string> needed;
    std::string loader;  // PT_INTERP's path; empty for none
    bool dynamic = true; // PT_DYNAMIC, even without a library
    uint16_t type = et_exec;
    uint32_t flags = old_abi_soft_float;
    std::string file_attributes; // of .ARM.attributes; empty for no such section
    bool big = false;
    uint16_t machine = arm;
    size_t extra_program_headers = 0; // PT_NULL headers after the others
    uint32_t load_size = 0;           // PT_LOAD's p_filesz, 0 for the whole file
    uint32_t program_count = 0;       // e_phnum, 0 for the headers' own count
    uint32_t dynamic_offset = 0;      // PT_DYNAMIC's p_offset, 0 for its place
    uint32_t dynamic_size = 0;        // its p_filesz, 0 for its entries' size
    int64_t table_size_change = 0;    // to DT_STRSZ
    uint32_t table_address = 0;       // DT_STRTAB, 0 for where the strings are
    bool table = true;                // DT_STRTAB among the entries
    bool null_entry = true;           // DT_NULL last
    size_t extra_entries = 0;         // DT_DEBUG entries before DT_NULL
    std::vector<uint32_t> name_at;    // DT_NEEDED values, empty for the names' own
};

inline std::string linked(const Linked &l)
{
    const size_t program_header = 32, entry = 8;
    size_t headers = 1 + (l.loader.empty() ? 0 : 1) + (l.dynamic ? 1 : 0) + l.extra_program_headers;
    std::string bytes = header(l.machine, false, l.big);
    put(bytes, 16, l.type, 2, l.big);
    put(bytes, 28, 52, 4, l.big);
    put(bytes, 42, program_header, 2, l.big);
    put(bytes, 44, l.program_count ? l.program_count : headers, 2, l.big);
    bytes = flagged(bytes, l.flags, l.big);
    bytes += std::string(headers * program_header, '\0');
    size_t loader_at = bytes.size();
    bytes += l.loader.empty() ? "" : l.loader + '\0';
    size_t strings_at = bytes.size();
    std::string strings(1, '\0');
    std::vector<uint32_t> offsets;
    for (const std::string &name : l.needed) {
        offsets.push_back(uint32_t(strings.size()));
        strings += name + '\0';
    }
    bytes += strings;
    bytes += std::string((4 - bytes.size() % 4) % 4, '\0');
    size_t dynamic_at = bytes.size();
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    const std::vector<uint32_t> &at = l.name_at.empty() ? offsets : l.name_at;
    entries.reserve(at.size() + 3 + l.extra_entries);
    for (uint32_t offset : at)
        entries.emplace_back(dt_needed, offset);
    if (l.table)
        entries.emplace_back(dt_strtab,
                             l.table_address ? l.table_address : load_address + strings_at);
    entries.emplace_back(dt_strsz, uint32_t(int64_t(strings.size()) + l.table_size_change));
    for (size_t i = 0; i < l.extra_entries; ++i)
        entries.emplace_back(dt_debug, 0);
    if (l.null_entry)
        entries.emplace_back(dt_null, 0);
    for (const auto &[tag, value] : entries)
        bytes += bytes_of(tag, 4, l.big) + bytes_of(value, 4, l.big);
    size_t dynamic_size = entries.size() * entry;
    std::vector<Section> sections;
    if (!l.file_attributes.empty())
        sections.push_back({arm_attributes_type, attributes(l.file_attributes, l.big)});
    std::vector<uint64_t> contents_at;
    for (const Section &section : sections) {
        contents_at.push_back(bytes.size());
        bytes += section.contents;
    }
    put(bytes, 32, bytes.size(), 4, l.big);
    put(bytes, 46, 40, 2, l.big);
    put(bytes, 48, sections.size(), 2, l.big);
    for (size_t i = 0; i < sections.size(); ++i) {
        std::string section_header(40, '\0');
        put(section_header, 4, sections[i].type, 4, l.big);
        put(section_header, 16, contents_at[i], 4, l.big);
        put(section_header, 20, sections[i].contents.size(), 4, l.big);
        bytes += section_header;
    }
    // The program headers, now that the file's size is known.
    size_t next = 52;
    auto segment = [&](uint32_t type, uint64_t offset, uint64_t size) {
        put(bytes, next, type, 4, l.big);
        put(bytes, next + 4, offset, 4, l.big);
        put(bytes, next + 8, load_address + offset, 4, l.big);
        put(bytes, next + 12, load_address + offset, 4, l.big);
        put(bytes, next + 16, size, 4, l.big);
        put(bytes, next + 20, size, 4, l.big);
        next += program_header;
    };
    segment(pt_load, 0, l.load_size ? l.load_size : bytes.size());
    if (!l.loader.empty())
        segment(pt_interp, loader_at, l.loader.size() + 1);
    if (l.dynamic)
        segment(pt_dynamic, l.dynamic_offset ? l.dynamic_offset : dynamic_at,
                l.dynamic_size ? l.dynamic_size : dynamic_size);
    return bytes;
}

} // namespace elf
