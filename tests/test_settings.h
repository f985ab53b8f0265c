// The settings that CMake writes for a test binary: NAME=VALUE lines in a file
// that an environment variable names. Each binary that reads them names its
// variable once, by defining settings_variable (E2E_SETTINGS, POWERCUT_SETTINGS,
// ARMV4T_SETTINGS). Run by hand without the variable, a binary reads the file
// of the variable's name that CMake wrote beside it (e2e_settings.txt for
// E2E_SETTINGS); with neither, every test fails at once with one message that
// names the variable, rather than each on settings it never had.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

extern const char settings_variable[];

// The file CMake writes beside the binary: the variable's name in lower case, .txt.
inline std::filesystem::path settings_beside_the_binary()
{
    std::string name = settings_variable;
    for (char &c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::error_code unknown;
    std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", unknown);
    return unknown ? std::filesystem::path() : binary.parent_path() / (name + ".txt");
}

// The settings file: the one the variable names, else the one beside the
// binary; empty when there is neither.
inline std::string settings_file()
{
    const char *named = std::getenv(settings_variable);
    if (named != nullptr && *named != '\0')
        return named;
    std::filesystem::path beside = settings_beside_the_binary();
    return !beside.empty() && std::filesystem::exists(beside) ? beside.string() : "";
}

inline const std::map<std::string, std::string> &settings()
{
    static const std::map<std::string, std::string> read = [] {
        std::map<std::string, std::string> lines;
        std::ifstream in(settings_file());
        for (std::string line; std::getline(in, line);)
            if (size_t equals = line.find('='); equals != std::string::npos)
                lines[line.substr(0, equals)] = line.substr(equals + 1);
        return lines;
    }();
    return read;
}

// The value of the setting `name`, empty when the file has none.
inline std::string setting(const std::string &name)
{
    auto found = settings().find(name);
    return found == settings().end() ? "" : found->second;
}

// What keeps the settings from being read, or nothing.
inline std::string settings_missing()
{
    std::string file = settings_file();
    if (file.empty())
        return std::string(settings_variable) + " is not set, and there is no " +
               settings_beside_the_binary().filename().string() + " beside this binary: set " +
               settings_variable + " to the settings file that CMake wrote for it, or run it " +
               "through ctest";
    if (settings().empty())
        return std::string(settings_variable) + " names " + file + ", which holds no settings";
    return "";
}

// Ends the run before its first test, with one message, when there are no
// settings: every test would fail on them, each in its own words.
class SettingsAreThere : public testing::Environment {
public:
    void SetUp() override
    {
        if (std::string missing = settings_missing(); !missing.empty()) {
            std::fflush(stdout); // GoogleTest's lines so far, then the message
            std::cerr << missing << "\n";
            std::exit(1);
        }
    }
};

inline testing::Environment *const settings_are_there =
    testing::AddGlobalTestEnvironment(new SettingsAreThere);
