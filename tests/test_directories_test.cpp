// The tests' own directories go where the user keeps temporary files, where
// that place can hold them.
#include "test_directories.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// A user's TMPDIR of its own, made under /tmp whatever the caller's TMPDIR.
class TemporaryDirectories : public testing::Test {
protected:
    void SetUp() override
    {
        user_tmp = "/tmp/user-tmp-XXXXXX";
        ASSERT_NE(mkdtemp(user_tmp.data()), nullptr);
    }
    void TearDown() override { fs::remove_all(user_tmp); }

    // A directory under user_tmp whose path is exactly `length` bytes long.
    std::string directory_of_length(size_t length)
    {
        std::string path = user_tmp + "/" + std::string(length - user_tmp.size() - 1, 'l');
        fs::create_directory(path);
        return path;
    }
    std::string user_tmp;
};

TEST_F(TemporaryDirectories, AreMadeUnderTmpdirWhereItCanHoldThem)
{
    std::string longest = directory_of_length(longest_temporary_root);
    const struct {
        const char *what;
        std::string tmpdir, parent;
    } cases[] = {
        {"the directory", user_tmp, user_tmp},
        {"its path ending in a slash", user_tmp + "/", user_tmp},
        {"the longest the tests take", longest, longest},
    };
    for (const auto &c : cases) {
        std::string made = made_with_tmpdir(c.tmpdir);

        EXPECT_EQ(fs::path(made).parent_path(), fs::path(c.parent)) << c.what;
        EXPECT_EQ(fs::path(made).filename().string().substr(0, 9), "launcher-") << c.what;
        EXPECT_TRUE(fs::is_directory(made)) << c.what;
        fs::remove_all(made);
    }
}

// The launcher names its directory by the directory's own path: through a
// link, the tests' paths would not be the launcher's.
TEST_F(TemporaryDirectories, AreMadeInTheDirectoryThatATmpdirLinkNames)
{
    fs::create_directory(user_tmp + "/real");
    fs::create_directory_symlink("real", user_tmp + "/link");
    std::string made = made_with_tmpdir(user_tmp + "/link");

    EXPECT_EQ(fs::path(made).parent_path(), fs::path(user_tmp + "/real"));
}

// Where TMPDIR cannot hold the tests' directories, they go to /tmp: the suite
// holds whatever the caller's TMPDIR.
TEST_F(TemporaryDirectories, AreMadeUnderTmpWhereTmpdirCannotHoldThem)
{
    std::ofstream(user_tmp + "/file") << "not a directory\n";
    std::string unwritable = user_tmp + "/unwritable";
    fs::create_directory(unwritable);
    fs::permissions(unwritable, fs::perms::owner_read | fs::perms::owner_exec);
    const struct {
        const char *what;
        std::optional<std::string> tmpdir;
        bool unprivileged = false; // root may make files anywhere
    } cases[] = {
        {"unset", std::nullopt},
        {"empty", ""},
        {"relative", "tmp"},
        {"missing", user_tmp + "/missing"},
        {"a file", user_tmp + "/file"},
        {"one byte too long", directory_of_length(longest_temporary_root + 1)},
        {"a directory this user may not write in", unwritable, true},
    };
    for (const auto &c : cases) {
        if (c.unprivileged && geteuid() == 0)
            continue;
        std::string made = made_with_tmpdir(c.tmpdir);

        EXPECT_EQ(fs::path(made).parent_path(), fs::path("/tmp")) << c.what;
        EXPECT_TRUE(fs::is_directory(made)) << c.what;
        fs::remove_all(made);
    }
    fs::permissions(unwritable, fs::perms::owner_all);
}

} // namespace
