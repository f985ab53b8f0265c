// What the launcher's end-to-end tests, the drivers of the emulated handheld
// and the probe share: the lines that the launcher and the probe write into a log.
#pragma once

#include <cstdio>
#include <string>

inline std::string banner(const std::string &program_path)
{
    return "[ Starting\xC2\xA0]---{ " + program_path + " }-----------------------\n";
}

inline std::string exit_line(int status)
{
    return "Program ended with exit status " + std::to_string(status) + "\n";
}

inline std::string signal_line(int number, const std::string &description)
{
    return "Program ended by signal " + std::to_string(number) + " (" + description + ")\n";
}

// The probe's numbered lines: the tag, a blank and the number in nine digits.
inline std::string numbered_line(const std::string &tag, long number)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%09ld", number);
    return tag + " " + digits + "\n";
}
