// The probe's file as the tests cut it: where its headers lie, and copies of
// it cut short, as a card pulled out too early leaves them.
#pragma once

#include "launcher_run.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <string>

// Where the probe's PT_INTERP path lies in its file.
inline size_t probe_loader_offset()
{
    std::string elf = read_file(setting("PROBE"));
    Elf64_Ehdr header;
    if (elf.size() < sizeof header) {
        ADD_FAILURE() << "no probe to read";
        return 0;
    }
    std::memcpy(&header, elf.data(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, elf.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_INTERP)
            return segment.p_offset;
    }
    ADD_FAILURE() << "the probe has no PT_INTERP";
    return 0;
}

// What the probe's headers need of its file: its ELF header, its program
// headers, PT_INTERP's path and the file's part of each PT_LOAD segment.
inline size_t probe_needed_size()
{
    std::string elf = read_file(setting("PROBE"));
    Elf64_Ehdr header;
    if (elf.size() < sizeof header) {
        ADD_FAILURE() << "no probe to read";
        return 0;
    }
    std::memcpy(&header, elf.data(), sizeof header);
    size_t needed =
        std::max<size_t>(header.e_ehsize, header.e_phoff + header.e_phnum * sizeof(Elf64_Phdr));
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, elf.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if ((segment.p_type == PT_LOAD && segment.p_filesz > 0) || segment.p_type == PT_INTERP)
            needed = std::max<size_t>(needed, segment.p_offset + segment.p_filesz);
    }
    return needed;
}

// A copy of the probe cut short after `size` bytes, as a card pulled out too early leaves it.
inline void probe_cut_at(const std::string &path, size_t size)
{
    executable_file(path, read_file(setting("PROBE")).substr(0, size));
}
