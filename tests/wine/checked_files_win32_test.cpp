#include "os/checked_files.h"

#include "os/fs.h"

#include "file_text.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

namespace vaxo::os {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

namespace {

    Status add_x(CheckedPath const& checked)
    {
        return append_to_checked_file(checked, [](std::optional<char>) { return std::string("x"); });
    }

    // Every use of a checked file, each giving its error or none.
    std::vector<std::pair<char const*, std::function<std::string(CheckedPath const&)>>> uses()
    {
        auto const message = [](auto const& result) { return result ? std::string() : result.message(); };
        return {
            { "read", [=](CheckedPath const& c) { return message(read_checked_file(c, 100)); } },
            { "append", [=](CheckedPath const& c) { return message(add_x(c)); } },
            { "rewrite", [=](CheckedPath const& c) { return message(rewrite_checked_file(c, "new")); } },
            { "open", [=](CheckedPath const& c) { return message(kind_for_opening(c)); } },
        };
    }

}

TEST(WindowsCheckedFiles, EveryNameOfAFileSharesItsIdentity)
{
    TempFolder const temp_folder("VaxoIdentity-");
    auto const& folder = temp_folder.path();
    write_file(folder / L"a.txt", "a");
    write_file(folder / L"b.txt", "b");
    ASSERT_TRUE(CreateHardLinkW((folder / L"second.txt").c_str(), (folder / L"a.txt").c_str(), nullptr));
    auto const a = resolve_checked_path(folder / L"a.txt");
    auto const b = resolve_checked_path(folder / L"b.txt");
    auto const second = resolve_checked_path(folder / L"second.txt");
    ASSERT_TRUE(a && b && second);
    EXPECT_TRUE(a->path.wstring().starts_with(L"\\\\?\\")) << a->path;
    EXPECT_EQ(a->identity, second->identity);
    EXPECT_NE(a->identity, b->identity);

    // The second name keeps a rule on this one from saying where the file lies: it is not added to.
    auto const added = add_x(*second);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.message(), MORE_THAN_ONE_NAME);
    EXPECT_EQ(read_file(folder / L"a.txt"), "a");
    ASSERT_TRUE(DeleteFileW((folder / L"second.txt").c_str()));
    ASSERT_TRUE(add_x(*a));
    EXPECT_EQ(read_file(folder / L"a.txt"), "ax");
}

TEST(WindowsCheckedFiles, AFileSwappedAfterTheCheckIsNotUsed)
{
    TempFolder const temp_folder("VaxoSwap-");
    auto const& folder = temp_folder.path();
    for (auto const& [name, use] : uses()) {
        SCOPED_TRACE(name);
        write_file(folder / L"notes.txt", "mine");
        auto const checked = resolve_checked_path(folder / L"notes.txt");
        ASSERT_TRUE(checked) << checked.message();
        write_file(folder / L"other.txt", "other");
        ASSERT_TRUE(
            MoveFileExW((folder / L"other.txt").c_str(), (folder / L"notes.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
        EXPECT_EQ(use(*checked), FILE_REPLACED);
        EXPECT_EQ(read_file(folder / L"notes.txt"), "other");
    }
}

// Links need a privilege, or developer mode, on Windows, and support that not every wine has.
TEST(WindowsCheckedFiles, ALinkPutInTheFilesPlaceIsNotFollowed)
{
    TempFolder const temp_folder("VaxoLink-");
    auto const& folder = temp_folder.path();
    write_file(folder / L"secret.txt", "secret");
    for (auto const& [name, use] : uses()) {
        SCOPED_TRACE(name);
        write_file(folder / L"notes.txt", "mine");
        auto const checked = resolve_checked_path(folder / L"notes.txt");
        ASSERT_TRUE(checked) << checked.message();
        ASSERT_TRUE(DeleteFileW((folder / L"notes.txt").c_str()));
        bool const made = CreateSymbolicLinkW((folder / L"notes.txt").c_str(), (folder / L"secret.txt").c_str(),
            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
        DWORD const attributes = GetFileAttributesW((folder / L"notes.txt").c_str());
        if (!made || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
            GTEST_SKIP() << "no symbolic links here";
        EXPECT_EQ(use(*checked), FILE_REPLACED);
        EXPECT_EQ(read_file(folder / L"secret.txt"), "secret");
        ASSERT_TRUE(DeleteFileW((folder / L"notes.txt").c_str()));
    }
}

TEST(WindowsCheckedFiles, AReadOnlyFileIsNotRewrittenNorAddedTo)
{
    TempFolder const temp_folder("VaxoReadOnly-");
    auto const& folder = temp_folder.path();
    auto const file = folder / L"notes.txt";
    write_file(file, "old");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    auto const checked = resolve_checked_path(file);
    ASSERT_TRUE(checked) << checked.message();
    auto const rewritten = rewrite_checked_file(*checked, "new");
    ASSERT_FALSE(rewritten);
    EXPECT_EQ(rewritten.message(), os_error_text(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(add_x(*checked));
    EXPECT_EQ(read_file(file), "old");
    EXPECT_NE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));

    ASSERT_TRUE(rewrite_checked_file(*checked, "new"));
    EXPECT_EQ(read_file(file), "new");
}

TEST(WindowsCheckedFiles, FoldersOpenAndOnlyOrdinaryFilesAreRead)
{
    TempFolder const temp_folder("VaxoKindsChecked-");
    auto const& folder = temp_folder.path();
    write_file(folder / L"a.txt", "abc");
    auto const file = resolve_checked_path(folder / L"a.txt");
    auto const itself = resolve_checked_path(folder);
    ASSERT_TRUE(file && itself);
    EXPECT_EQ(*kind_for_opening(*file), OpenKind::file);
    EXPECT_EQ(*kind_for_opening(*itself), OpenKind::folder);
    EXPECT_EQ(*read_checked_file(*file, 2), "ab");
    auto const read_folder = read_checked_file(*itself, 2);
    ASSERT_FALSE(read_folder);
}

}
