// Directories for the tests: fresh temporary ones, and ones of an exact length.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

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

// A directory whose absolute path is exactly `length` bytes long, longer than
// a call may name (4096 bytes with its zero): made under `root` a part of at
// most 200 bytes at a time, each part through its parent's descriptor, and
// removed so, with the files in it, at the end. Its files are named through
// its descriptor, by a short path.
class DeepDirectory {
public:
    DeepDirectory(const std::string &root, size_t length) : path_(root)
    {
        descriptors_.push_back(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        while (path_.size() < length && descriptors_.back() >= 0) {
            size_t left = length - path_.size() - 1;
            size_t part = std::min<size_t>(left, 200);
            if (left - part == 1) // the last part needs a slash and a byte
                --part;
            parts_.emplace_back(part, 'd');
            path_ += "/" + parts_.back();
            int parent = descriptors_.back();
            descriptors_.push_back(
                mkdirat(parent, parts_.back().c_str(), 0755) == 0
                    ? openat(parent, parts_.back().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                    : -1);
        }
        if (descriptors_.back() < 0)
            throw std::runtime_error("cannot make a directory of " + std::to_string(length) +
                                     " bytes under " + root);
    }
    DeepDirectory(const DeepDirectory &) = delete;
    DeepDirectory &operator=(const DeepDirectory &) = delete;
    ~DeepDirectory()
    {
        empty(descriptors_.back());
        for (size_t level = parts_.size(); level > 0; --level) {
            close(descriptors_[level]);
            unlinkat(descriptors_[level - 1], parts_[level - 1].c_str(), AT_REMOVEDIR);
        }
        close(descriptors_.front());
    }

    // Its absolute path, which no call may take whole.
    const std::string &path() const { return path_; }
    // A path of the same directory that a call takes, through its descriptor.
    std::string reachable() const { return "/proc/self/fd/" + std::to_string(descriptors_.back()); }

private:
    // Removes the files in the directory open at `directory`.
    static void empty(int directory)
    {
        DIR *entries = fdopendir(dup(directory));
        if (entries == nullptr)
            return;
        // One thread reads one directory stream: readdir is safe here, and readdir_r is obsolete.
        // cppcheck-suppress readdirCalled
        while (dirent *entry = readdir(entries))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                unlinkat(directory, entry->d_name, 0);
        closedir(entries);
    }

    std::string path_;
    std::vector<std::string> parts_;
    std::vector<int> descriptors_; // root's, then each part's
};
