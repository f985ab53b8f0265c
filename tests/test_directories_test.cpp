// The tests' own directories go where the user keeps temporary files.
#include "test_directories.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

void set_tmpdir(const std::optional<std::string> &value)
{
    value ? setenv("TMPDIR", value->c_str(), 1) : unsetenv("TMPDIR");
}

// Makes a temporary directory with TMPDIR set to `value` (nullopt: unset), then
// puts TMPDIR back as it was.
std::string made_with_tmpdir(const std::optional<std::string> &value)
{
    const char *was = std::getenv("TMPDIR");
    std::optional<std::string> before;
    if (was != nullptr)
        before = was;
    set_tmpdir(value);
    std::string made = make_temporary_directory("launcher");
    set_tmpdir(before);
    return made;
}

TEST(TemporaryDirectories, AreMadeUnderTmpdir)
{
    std::string user_tmp = make_temporary_directory("user-tmp");
    std::string made = made_with_tmpdir(user_tmp);

    EXPECT_EQ(fs::path(made).parent_path(), fs::path(user_tmp));
    EXPECT_EQ(fs::path(made).filename().string().substr(0, 9), "launcher-");
    EXPECT_TRUE(fs::is_directory(made));
    fs::remove_all(user_tmp);
}

TEST(TemporaryDirectories, AreMadeUnderTmpWhenTmpdirIsUnsetOrEmpty)
{
    for (const std::optional<std::string> &value : {std::optional<std::string>{}, {""}}) {
        std::string made = made_with_tmpdir(value);

        EXPECT_EQ(fs::path(made).parent_path(), fs::path("/tmp")) << (value ? "empty" : "unset");
        EXPECT_TRUE(fs::is_directory(made));
        fs::remove_all(made);
    }
}

} // namespace
