#include "os/fs.h"

#include "os/checked_files.h"

#include "file_text.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace vaxo::os {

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
    auto const checked = resolve_checked_path(file);
    ASSERT_TRUE(checked) << checked.message();
    ASSERT_TRUE(append_to_checked_file(*checked, [&last](std::optional<char> byte) {
        last = byte;
        return std::string("\r\nmore");
    }));
    EXPECT_EQ(last, 'w');
    EXPECT_EQ(read_file(file), "new\r\nmore");
    EXPECT_FALSE(resolve_checked_path(folder / L"absent.txt"));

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

TEST(WindowsFiles, ReplacingKeepsAttributesTakesLongNamesAndItsLeftoversAreCleared)
{
    TempFolder const temp_folder("VaxoReplace-");
    auto const& folder = temp_folder.path();
    auto const hidden = folder / L"hidden.txt";
    std::ofstream(hidden, std::ios::binary) << "old";
    ASSERT_TRUE(SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(replace_file(hidden, "new"));
    EXPECT_EQ(read_file(hidden), "new");
    EXPECT_NE(GetFileAttributesW(hidden.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

    // A name of 240 characters (the whole path longer than MAX_PATH, as the extended-length form
    // allows): the temporary beside it is short whatever the name.
    auto const long_name = std::filesystem::path(L"\\\\?\\" + folder.wstring()) / (std::wstring(236, L'n') + L".txt");
    std::ofstream(long_name, std::ios::binary) << "old";
    auto const replaced = replace_file(long_name, "new");
    ASSERT_TRUE(replaced) << replaced.message();
    EXPECT_EQ(read_file(long_name), "new");
    ASSERT_TRUE(replace_file(folder / L"fresh.txt", "made"));
    EXPECT_EQ(read_file(folder / L"fresh.txt"), "made");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);

    std::ofstream(folder / L".vaxo-0badc0de.tmp") << "half";
    std::ofstream(folder / L".vaxo-0badc0de.tmp.txt") << "not ours";
    remove_replace_leftovers(folder);
    EXPECT_FALSE(std::filesystem::exists(folder / L".vaxo-0badc0de.tmp"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 4);
}

TEST(WindowsFiles, DevicesAreNeitherReadNorAddedTo)
{
    for (wchar_t const* device : { L"\\\\.\\NUL", L"NUL" }) {
        auto const read = read_file_bytes(device, 10);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.message(), NOT_A_FILE);
        // A device is never a file whose use can be checked: either it is not found as one, or
        // its use is refused.
        if (auto const checked = resolve_checked_path(device)) {
            auto const added = append_to_checked_file(*checked, [](std::optional<char>) { return std::string("x"); });
            ASSERT_FALSE(added);
            EXPECT_EQ(added.message(), NOT_A_FILE);
        }
    }
    TempFolder const temp_folder("VaxoKinds-");
    auto const& folder = temp_folder.path();
    std::ofstream(folder / L"a.txt") << "x";
    auto const file = file_metadata(folder / L"a.txt");
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->is_regular);
    auto const itself = file_metadata(folder);
    ASSERT_TRUE(itself);
    EXPECT_FALSE(itself->is_regular);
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

}
