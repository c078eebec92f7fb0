#include "support/path_parts.h"

#include "file_text.h"
#include "os/fs.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace vaxo {

namespace {

    std::filesystem::path system_canonical(std::filesystem::path const& path)
    {
        auto result = os::canonicalize_path(path);
        EXPECT_TRUE(result) << (result ? "" : result.message());
        return result ? *result : std::filesystem::path();
    }

}

// Real canonical paths of the system, compared the way the file actions compare them.
TEST(WindowsInsideTest, WorksOnTheSystemsOwnCanonicalPaths)
{
    testing::TempFolder const temp_folder("VaxoInside-");
    auto const& root = temp_folder.path();
    testing::write_file(root / "me" / "Docs" / "a.txt", "x");
    testing::write_file(root / "me2" / "b.txt", "x");

    auto const me = system_canonical(root / "me");
    auto const inside = system_canonical(root / "ME" / "docs" / ".." / "Docs" / "A.TXT");
    auto const sibling = system_canonical(root / "me2" / "b.txt");
    EXPECT_TRUE(path_is_inside(me.wstring(), inside.wstring(), PathStyle::windows));
    EXPECT_FALSE(path_is_inside(me.wstring(), sibling.wstring(), PathStyle::windows));
    EXPECT_TRUE(path_is_inside(me.wstring(), me.wstring(), PathStyle::windows));

    // The extended-length form and the plain form are different prefixes.
    std::wstring plain = me.wstring().substr(4);
    EXPECT_FALSE(path_is_inside(plain, inside.wstring(), PathStyle::windows));
}

TEST(WindowsInsideTest, PrefixRules)
{
    struct Case {
        wchar_t const* folder;
        wchar_t const* path;
        bool inside;
    };
    Case const cases[] = {
        { L"C:\\Users\\me", L"c:\\Users\\me\\file.txt", true },
        { L"\\\\?\\C:\\Users\\me", L"\\\\?\\c:\\Users\\me\\file.txt", true },
        { L"C:\\Users\\me", L"\\\\?\\C:\\Users\\me\\file.txt", false },
        { L"C:\\Users\\me", L"C:\\Users\\me2\\file.txt", false },
        { L"C:\\Users\\me", L"D:\\Users\\me\\file.txt", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::filesystem::path(c.path).string());
        EXPECT_EQ(path_is_inside(c.folder, c.path, PathStyle::windows), c.inside);
    }
}

TEST(WindowsFileExtension, ReadsTheSystemsOwnPaths)
{
    EXPECT_EQ(file_extension(std::filesystem::path(L"\\\\?\\C:\\x\\Notes.TXT")), "txt");
}

}
