// Directories for the tests: fresh temporary ones, and ones of an exact length.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

// Where temporary directories go: TMPDIR where it is set, as POSIX has it, else /tmp.
inline std::string temporary_root()
{
    const char *given = std::getenv("TMPDIR");
    return given != nullptr && *given != '\0' ? given : "/tmp";
}

// Makes a new directory TMPDIR/PREFIX-XXXXXX and gives its path.
inline std::string make_temporary_directory(const std::string &prefix)
{
    std::string pattern = temporary_root() + "/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary directory");
    return pattern;
}

// Makes a directory under `root` whose absolute path is exactly `length` bytes
// long, in parts of at most 200 bytes, and gives its path.
inline std::string directory_of(const std::string &root, size_t length)
{
    if (length < root.size() + 2)
        throw std::invalid_argument("no directory that short under " + root);
    std::string path = root;
    while (path.size() < length) {
        size_t left = length - path.size() - 1; // after the slash
        size_t part = std::min<size_t>(left, 200);
        if (left - part == 1) // the last part needs a slash and a byte
            --part;
        path += "/" + std::string(part, 'd');
    }
    std::filesystem::create_directories(path);
    return path;
}
