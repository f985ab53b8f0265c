// The probe's file as the tests cut it: where its headers lie, and copies of
// it cut short, as a card pulled out too early leaves them.
#pragma once

#include "launcher_run.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The probe's ELF header and program headers.
struct ProbeHeaders {
    Elf64_Ehdr header;
    std::vector<Elf64_Phdr> segments;
};

inline ProbeHeaders probe_headers()
{
    std::string elf = read_file(setting("PROBE"));
    ProbeHeaders read{};
    if (elf.size() < sizeof read.header) {
        ADD_FAILURE() << "no probe to read";
        return read;
    }
    std::memcpy(&read.header, elf.data(), sizeof read.header);
    for (int i = 0; i < read.header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, elf.data() + read.header.e_phoff + i * sizeof segment,
                    sizeof segment);
        read.segments.push_back(segment);
    }
    return read;
}

// Where the probe's PT_INTERP path lies in its file.
inline size_t probe_loader_offset()
{
    for (const Elf64_Phdr &segment : probe_headers().segments)
        if (segment.p_type == PT_INTERP)
            return segment.p_offset;
    ADD_FAILURE() << "the probe has no PT_INTERP";
    return 0;
}

// What the probe's headers need of its file: its ELF header, its program
// headers, PT_INTERP's path and the file's part of each PT_LOAD segment.
inline size_t probe_needed_size()
{
    ProbeHeaders read = probe_headers();
    size_t needed = std::max<size_t>(
        read.header.e_ehsize, read.header.e_phoff + read.segments.size() * sizeof(Elf64_Phdr));
    for (const Elf64_Phdr &segment : read.segments)
        if ((segment.p_type == PT_LOAD && segment.p_filesz > 0) || segment.p_type == PT_INTERP)
            needed = std::max<size_t>(needed, segment.p_offset + segment.p_filesz);
    return needed;
}

// A copy of the probe cut short after `size` bytes, as a card pulled out too early leaves it.
inline void probe_cut_at(const std::string &path, size_t size)
{
    executable_file(path, read_file(setting("PROBE")).substr(0, size));
}
