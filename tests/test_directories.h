// Directories for the tests: fresh temporary ones, and ones of an exact length.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

// The longest path of a directory that the tests make theirs under: below it
// they make directories of exact lengths from 60 bytes, and program paths of
// up to 99.
const size_t longest_temporary_root = 40;

// The directory itself that `path` names, by its own path, as the launcher
// reads its current directory: no link, no "..", no slash at the end. Empty
// where `path` is not absolute, names no directory that this user may make
// files in, or is longer than the tests can take.
inline std::string test_directory_root(const std::string &path)
{
    std::error_code unknown;
    std::string own =
        path.empty() || path[0] != '/' ? "" : std::filesystem::canonical(path, unknown).string();
    if (unknown || own.size() > longest_temporary_root ||
        !std::filesystem::is_directory(own, unknown) || access(own.c_str(), W_OK | X_OK) != 0)
        return "";
    return own;
}

// Where temporary directories go: TMPDIR where it is set, as POSIX has it, and
// can hold them (test_directory_root), else /tmp.
inline std::string temporary_root()
{
    const char *given = std::getenv("TMPDIR");
    std::string root = test_directory_root(given != nullptr ? given : "");
    return root.empty() ? "/tmp" : root;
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
