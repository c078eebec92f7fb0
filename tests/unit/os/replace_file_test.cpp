#include "os/fs.h"

#include "file_text.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace vaxo::os {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

class ReplaceFile : public ::testing::Test {
protected:
    long entries() { return std::distance(std::filesystem::directory_iterator(folder), {}); }

    TempFolder temp_folder { "vaxo-replace-" };
    std::filesystem::path const folder = temp_folder.path();
};

TEST_F(ReplaceFile, CreatesAndReplacesWholeContentLeavingNoTemporaryFile)
{
    auto const path = folder / "orb-position.txt";
    ASSERT_TRUE(replace_file(path, "a much longer first content"));
    ASSERT_TRUE(replace_file(path, std::string_view("1,\0x", 4)));
    EXPECT_EQ(read_file(path), std::string("1,\0x", 4));
    ASSERT_TRUE(replace_file(path, ""));
    EXPECT_EQ(read_file(path), "");
    EXPECT_EQ(entries(), 1);
}

TEST_F(ReplaceFile, ReplacesAFileWhoseNameIsAsLongAsTheFolderAllows)
{
    long const longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 0);
    auto const path = folder / (std::string(static_cast<std::size_t>(longest) - 4, 'n') + ".txt");
    write_file(path, "old");
    auto const replaced = replace_file(path, "new");
    ASSERT_TRUE(replaced) << replaced.message();
    EXPECT_EQ(read_file(path), "new");
    EXPECT_EQ(entries(), 1);
}

TEST_F(ReplaceFile, KeepsTheReplacedFilesPermissions)
{
    auto const path = folder / "notes.txt";
    write_file(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(replace_file(path, "new"));
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(ReplaceFile, FailsWithoutItsFolderAndLeavesNothingBehind)
{
    auto const status = replace_file(folder / "missing" / "pc-allowed.txt", "yes");
    ASSERT_FALSE(status);
    EXPECT_NE(status.message().find("(os error "), std::string::npos);
    EXPECT_EQ(entries(), 0);
}

TEST_F(ReplaceFile, AFolderInTheWayKeepsItAndLeavesNothingBehind)
{
    std::filesystem::create_directory(folder / "pc-allowed.txt");
    std::filesystem::create_directory(folder / "pc-allowed.txt" / "inside");
    EXPECT_FALSE(replace_file(folder / "pc-allowed.txt", "yes"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "pc-allowed.txt" / "inside"));
    EXPECT_EQ(entries(), 1);
}

TEST_F(ReplaceFile, TemporaryNamesAreShortHiddenAndOfTheirOwnPattern)
{
    auto const target = folder / (std::string(200, 'x') + ".txt");
    auto const first = replace_temporary_path(target);
    auto const second = replace_temporary_path(target);
    EXPECT_EQ(first.parent_path(), folder);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.filename().string().size(), 18u) << first;
    EXPECT_TRUE(is_replace_temporary_name(first.filename().native()));
    EXPECT_TRUE(is_replace_temporary_name(second.filename().native()));
}

TEST_F(ReplaceFile, StartUpCleanUpRemovesOnlyTheTemporariesAKilledReplacementLeft)
{
    auto const path = folder / "pc-allowed.txt";
    ASSERT_TRUE(replace_file(path, "yes"));
    std::filesystem::create_directory(folder / "sub");
    std::filesystem::create_directory(folder / "sub" / "deeper");
    struct Case {
        char const* name;
        bool removed;
    };
    Case const cases[] = {
        { ".vaxo-0123abcd.tmp", true },
        { "sub/.vaxo-ffffffff.tmp", true },
        { "sub/deeper/.vaxo-00000000.tmp", true },
        { ".vaxo-0123ABCD.tmp", false },
        { ".vaxo-0123abc.tmp", false },
        { ".vaxo-0123abcde.tmp", false },
        { ".vaxo-0123abcg.tmp", false },
        { ".vaxo-0123abcd.tmp.bak", false },
        { "vaxo-0123abcd.tmp", false },
        { ".vaxo-0123abcd.txt", false },
        { ".pc-allowed.txt.vaxo-12-0", false },
        { "notes.txt", false },
    };
    for (auto const& c : cases)
        write_file(folder / c.name, "half");
    // A folder or a link of the pattern is not a temporary: neither is touched, nor what a link
    // leads to.
    std::filesystem::create_directory(folder / ".vaxo-11111111.tmp");
    TempFolder const other_folder("vaxo-replace-");
    auto const& elsewhere = other_folder.path();
    write_file(elsewhere / ".vaxo-22222222.tmp", "not ours");
    std::filesystem::create_symlink(elsewhere / ".vaxo-22222222.tmp", folder / ".vaxo-33333333.tmp");
    std::filesystem::create_directory_symlink(elsewhere, folder / "sub" / "link");

    remove_replace_leftovers(folder / "sub", Subfolders::skip);
    EXPECT_TRUE(std::filesystem::exists(folder / "sub" / "deeper" / ".vaxo-00000000.tmp"));
    remove_replace_leftovers(folder, Subfolders::include);

    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::filesystem::exists(folder / c.name), !c.removed);
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder / ".vaxo-11111111.tmp"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / ".vaxo-33333333.tmp"));
    EXPECT_TRUE(std::filesystem::exists(elsewhere / ".vaxo-22222222.tmp"));
    EXPECT_EQ(read_file(path), "yes");
    // Nothing to do, or no folder at all, is not an error.
    remove_replace_leftovers(folder);
    remove_replace_leftovers(folder / "missing");
}

}
