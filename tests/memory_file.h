// A file in memory for the unit tables, as the readers meet a file on disk.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

// A file open for reading from its start that holds `bytes`.
inline int file_holding(const std::string &bytes)
{
    int file = memfd_create("file", 0);
    EXPECT_GE(file, 0);
    EXPECT_EQ(write(file, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    EXPECT_EQ(lseek(file, 0, SEEK_SET), 0);
    return file;
}
