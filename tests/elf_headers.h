// ELF files made byte by byte for the tests: a header for any machine, class
// and byte order, and an ARM program with section headers, one of them for
// its build attributes.
#pragma once

#include <cstdint>
#include <string>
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

} // namespace elf
