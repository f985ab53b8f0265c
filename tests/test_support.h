// What the launcher's end-to-end tests, the power-cut test and the probe share:
// the settings file that CMake writes for a test, and the lines that the
// launcher and the probe write into a log.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

// The NAME=VALUE lines of the file that the environment variable `variable` names.
inline std::map<std::string, std::string> settings_named_by(const char *variable)
{
    std::map<std::string, std::string> read;
    const char *file = std::getenv(variable);
    std::ifstream in(file ? file : "");
    for (std::string line; std::getline(in, line);)
        if (size_t equals = line.find('='); equals != std::string::npos)
            read[line.substr(0, equals)] = line.substr(equals + 1);
    return read;
}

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
