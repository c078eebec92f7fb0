#include "os/checked_files.h"

#include "os/desktop_launcher.h"
#include "os/fs.h"

#include "file_text.h"
#include "program_bytes.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace vaxo::os {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

class CheckedFiles : public ::testing::Test {
protected:
    CheckedPath resolved(std::filesystem::path const& path)
    {
        auto checked = resolve_checked_path(path);
        EXPECT_TRUE(checked) << checked.message();
        return checked ? *checked : CheckedPath {};
    }

    OpenKind kind(std::filesystem::path const& path)
    {
        auto const found = kind_for_opening(resolved(path));
        EXPECT_TRUE(found) << found.message();
        return found ? *found : OpenKind::other;
    }

    TempFolder temp_folder { "vaxo-checked-" };
    std::filesystem::path const folder = std::filesystem::canonical(temp_folder.path());
};

TEST_F(CheckedFiles, ResolvingGivesWhereLinksLeadAndWhatIsThere)
{
    write_file(folder / "real" / "notes.txt", "x");
    std::filesystem::create_directory_symlink(folder / "real", folder / "via");
    std::filesystem::create_symlink(folder / "via" / "notes.txt", folder / "link.txt");
    struct stat info { };
    ASSERT_EQ(::stat((folder / "real" / "notes.txt").c_str(), &info), 0);
    for (auto const& path :
        { folder / "link.txt", folder / "via" / "notes.txt", folder / "real" / "." / "notes.txt" }) {
        SCOPED_TRACE(path);
        auto const checked = resolved(path);
        EXPECT_EQ(checked.path, folder / "real" / "notes.txt");
        EXPECT_EQ(checked.identity,
            (FileIdentity { static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino) }));
    }
    EXPECT_EQ(resolved(folder / "via").path, folder / "real");
    EXPECT_FALSE(resolve_checked_path(folder / "missing.txt"));
    EXPECT_FALSE(resolve_checked_path(""));
    std::filesystem::create_symlink(folder / "missing.txt", folder / "dangling.txt");
    EXPECT_FALSE(resolve_checked_path(folder / "dangling.txt"));
}

TEST_F(CheckedFiles, WhatOpeningWouldDoIsToldFromTheFileItself)
{
    std::filesystem::create_directories(folder / "Trips");
    write_file(folder / "notes.txt", "x");
    write_file(folder / "tool", "x");
    std::filesystem::permissions(folder / "tool", std::filesystem::perms::owner_all);
    write_file(folder / "readme", "[Desktop Entry]\nExec=x\n");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(kind(folder / "Trips"), OpenKind::folder);
    EXPECT_EQ(kind(folder / "notes.txt"), OpenKind::file);
    EXPECT_EQ(kind(folder / "tool"), OpenKind::runs);
    EXPECT_EQ(kind(folder / "readme"), OpenKind::runs);
    EXPECT_EQ(kind(folder / "pipe"), OpenKind::other);
}

// Programs of both systems are told by how they start, whatever their names and execute bits; the
// containers they share with documents are not.
TEST_F(CheckedFiles, AProgramIsToldByItsContent)
{
    struct Case {
        char const* name;
        std::string bytes;
        OpenKind kind;
    };
    Case const cases[] = {
        { "invoice", testing::windows_program(), OpenKind::runs },
        { "setup.", testing::windows_program(), OpenKind::runs },
        { "report.pdf ", testing::windows_program(), OpenKind::runs },
        { "tool", testing::elf_program(), OpenKind::runs },
        { "report.doc", testing::compound_document(), OpenKind::file },
        { "photos.zip", testing::zip_archive(), OpenKind::file },
        { "notes.txt", "MZ is where the trip starts", OpenKind::file },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(folder / c.name, c.bytes);
        EXPECT_EQ(kind(folder / c.name), c.kind);
    }
}

// Comments fill the part of a file that is read to tell a launcher; past it nothing can be told.
TEST_F(CheckedFiles, AFileOfCommentsIsALauncherOnlyWhenItGoesOnPastWhatIsRead)
{
    std::string const line = "# a comment\n";
    std::string comments;
    while (comments.size() + line.size() <= LAUNCHER_HEAD_BYTES)
        comments += line;
    comments += std::string(LAUNCHER_HEAD_BYTES - comments.size() - 1, '#') + "\n";
    ASSERT_EQ(comments.size(), LAUNCHER_HEAD_BYTES);
    write_file(folder / "at the limit.txt", comments);
    write_file(folder / "past the limit.txt", comments + "\n");
    write_file(folder / "text past the limit.txt", comments + "text\n");
    EXPECT_EQ(kind(folder / "at the limit.txt"), OpenKind::file);
    EXPECT_EQ(kind(folder / "past the limit.txt"), OpenKind::runs);
    EXPECT_EQ(kind(folder / "text past the limit.txt"), OpenKind::runs);
}

// Between the check and the use, the checked name is made to lead elsewhere: each use opens the
// name without following a link and finds by the file's identity that it is not the checked file.
TEST_F(CheckedFiles, AFileSwappedAfterTheCheckIsNotUsed)
{
    auto const message = [](auto const& result) { return result ? std::string() : result.message(); };
    std::pair<char const*, std::function<std::string(CheckedPath const&)>> const uses[] = {
        { "read", [&](CheckedPath const& c) { return message(read_checked_file(c, 100)); } },
        { "append",
            [&](CheckedPath const& c) {
                return message(append_to_checked_file(c, [](std::optional<char>) { return std::string("x"); }));
            } },
        { "rewrite", [&](CheckedPath const& c) { return message(rewrite_checked_file(c, "new")); } },
        { "open", [&](CheckedPath const& c) { return message(kind_for_opening(c)); } },
    };
    auto const outside = folder / "outside" / "notes.txt";
    struct Swap {
        char const* name;
        std::function<void(std::filesystem::path const& checked)> make;
    };
    Swap const swaps[] = {
        { "a link in its place",
            [&](std::filesystem::path const& checked) {
                std::filesystem::remove(checked);
                std::filesystem::create_symlink(outside, checked);
            } },
        { "another file in its place",
            [&](std::filesystem::path const& checked) {
                write_file(folder / "other.txt", "other");
                std::filesystem::rename(folder / "other.txt", checked);
            } },
        { "its folder made a link",
            [&](std::filesystem::path const& checked) {
                std::filesystem::rename(checked.parent_path(), folder / "moved");
                std::filesystem::create_directory_symlink(outside.parent_path(), checked.parent_path());
            } },
    };
    for (auto const& [use_name, use] : uses) {
        for (auto const& swap : swaps) {
            SCOPED_TRACE(std::string(use_name) + ", " + swap.name);
            std::filesystem::remove_all(folder / "inside");
            std::filesystem::remove_all(folder / "moved");
            write_file(outside, "secret");
            auto const file = folder / "inside" / "notes.txt";
            write_file(file, "mine");
            auto const checked = resolved(file);
            swap.make(file);
            EXPECT_EQ(use(checked), FILE_REPLACED);
            EXPECT_EQ(read_file(outside), "secret");
        }
    }
}

TEST_F(CheckedFiles, TheCheckedFileIsReadAddedToAndRewritten)
{
    write_file(folder / "notes.txt", "old");
    std::filesystem::permissions(folder / "notes.txt",
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
    auto const checked = resolved(folder / "notes.txt");
    EXPECT_EQ(*read_checked_file(checked, 2), "ol");
    std::optional<char> last;
    ASSERT_TRUE(append_to_checked_file(checked, [&last](std::optional<char> byte) {
        last = byte;
        return std::string("+");
    }));
    EXPECT_EQ(last, 'd');
    EXPECT_EQ(read_file(folder / "notes.txt"), "old+");
    ASSERT_TRUE(rewrite_checked_file(checked, "new"));
    EXPECT_EQ(read_file(folder / "notes.txt"), "new");
    // The rewritten file keeps its permissions, and is another file now.
    EXPECT_EQ(std::filesystem::status(folder / "notes.txt").permissions(),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
    EXPECT_EQ(rewrite_checked_file(checked, "again").message(), FILE_REPLACED);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(CheckedFiles, OnlyOrdinaryFilesWithOneNameAreUsed)
{
    std::filesystem::create_directories(folder / "Trips");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    write_file(folder / "a.txt", "a");
    ASSERT_EQ(::link((folder / "a.txt").c_str(), (folder / "second.txt").c_str()), 0);
    auto const add = [](CheckedPath const& c) {
        return append_to_checked_file(c, [](std::optional<char>) { return std::string("x"); });
    };
    auto const trips = resolved(folder / "Trips");
    EXPECT_EQ(read_checked_file(trips, 10).message(), NOT_A_FILE);
    EXPECT_FALSE(add(trips)); // the system's "Is a directory"
    EXPECT_FALSE(rewrite_checked_file(trips, "x"));
    // A pipe no one reads or writes is refused without waiting for one to come.
    auto const pipe = resolved(folder / "pipe");
    EXPECT_EQ(read_checked_file(pipe, 10).message(), NOT_A_FILE);
    EXPECT_EQ(add(pipe).message(), NOT_A_FILE);
    EXPECT_EQ(rewrite_checked_file(pipe, "x").message(), NOT_A_FILE);
    EXPECT_EQ(add(resolved(folder / "second.txt")).message(), MORE_THAN_ONE_NAME);
    EXPECT_EQ(read_file(folder / "a.txt"), "a");
    EXPECT_TRUE(std::filesystem::is_fifo(folder / "pipe"));
}

}
