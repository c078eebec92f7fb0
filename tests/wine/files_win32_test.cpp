#include "os/fs.h"

#include "actions/file_utils.h"
#include "file_text.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace vaxo::platform {

using testing::read_file;
using testing::TempFolder;
using testing::write_file;

TEST(WindowsFiles, ListingReportsFoldersAndFilesFromTheListingItself)
{
    TempFolder const temp_folder("VaxoList-");
    auto const& folder = temp_folder.path();
    std::filesystem::create_directories(folder / L"Sub");
    write_file(folder / L"a.txt", "x");
    std::vector<std::pair<std::wstring, EntryKind>> seen;
    auto const listed = list_directory(folder, [&seen](NativeStringView name, EntryKind kind) {
        seen.emplace_back(std::wstring(name), kind);
        return true;
    });
    ASSERT_TRUE(listed) << listed.message();
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(std::wstring(L"Sub"), EntryKind::folder));
    EXPECT_EQ(seen[1], std::make_pair(std::wstring(L"a.txt"), EntryKind::other));
    EXPECT_FALSE(list_directory(folder / L"absent", [](NativeStringView, EntryKind) { return true; }));
}

TEST(WindowsFiles, WritesReplaceAppendAndCreateExclusively)
{
    TempFolder const temp_folder("VaxoWrite-");
    auto const& folder = temp_folder.path();
    auto const file = folder / L"notes.txt";
    write_file(file, "old content");

    ASSERT_TRUE(replace_file(file, "new"));
    EXPECT_EQ(read_file(file), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

    std::optional<char> last;
    ASSERT_TRUE(append_to_file(file, [&last](std::optional<char> byte) {
        last = byte;
        return std::string("\r\nmore");
    }));
    EXPECT_EQ(last, 'w');
    EXPECT_EQ(read_file(file), "new\r\nmore");
    EXPECT_FALSE(append_to_file(folder / L"absent.txt", [](std::optional<char>) { return std::string("x"); }));

    auto const taken = create_new_file(file, "x");
    ASSERT_TRUE(taken);
    EXPECT_FALSE(*taken);
    auto const made = create_new_file(folder / L"fresh.md", "body");
    ASSERT_TRUE(made);
    EXPECT_TRUE(*made);
    EXPECT_EQ(read_file(folder / L"fresh.md"), "body");

    auto const head = read_file_bytes(file, 3);
    ASSERT_TRUE(head);
    EXPECT_EQ(*head, "new");
    auto const size = file_metadata(file);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->size, 9u);
    EXPECT_FALSE(size->is_folder);
}

TEST(WindowsFiles, FoldersAreMadeWithTheirParentsAndAFileBlocksThem)
{
    TempFolder const temp_folder("VaxoFolders-");
    auto const& folder = temp_folder.path();
    ASSERT_TRUE(create_folder_all(folder / L"a" / L"b" / L"c"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / L"a" / L"b" / L"c"));
    EXPECT_TRUE(create_folder_all(folder / L"a"));
    write_file(folder / L"file", "x");
    auto const blocked = create_folder_all(folder / L"file");
    ASSERT_FALSE(blocked);
    EXPECT_TRUE(blocked.message().ends_with("(os error 183)")) << blocked.message();
}

TEST(WindowsFiles, PathsBecomeTextLosslesslyOrWithReplacement)
{
    EXPECT_EQ(actions::path_text(std::filesystem::path(L"C:\\x\\\u00DCbersicht.md")),
        "C:\\x\\\xC3\x9C"
        "bersicht.md");
    std::wstring odd = L"C:\\x\\a";
    odd.push_back(static_cast<wchar_t>(0xD800));
    EXPECT_EQ(actions::path_text(std::filesystem::path(odd)), "C:\\x\\a\xEF\xBF\xBD");
    EXPECT_EQ(actions::path_from_text("C:\\x\\\xC3\x9C.txt").wstring(), L"C:\\x\\\u00DC.txt");
    EXPECT_EQ(actions::file_extension(std::filesystem::path(L"\\\\?\\C:\\x\\Notes.TXT")), "txt");
}

}
