// The reason failure_reason gives for `path` refused with `error`, checked to
// stay within its buffer.
#pragma once

#include "start_failure.h"

#include <gtest/gtest.h>

#include <string>

inline std::string checked_failure_reason(const std::string &path, int error)
{
    char text[REASON_SIZE + 1];
    text[REASON_SIZE] = '#';
    failure_reason(path.c_str(), error, text);
    EXPECT_EQ(text[REASON_SIZE], '#') << "written past the buffer";
    return text;
}
