#include "support/path_parts.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vaxo {

TEST(FileExtension, IsTheLowerCasedTextAfterTheLastDotOfTheLastName)
{
    struct Case {
        std::string path;
        PathStyle style;
        std::string expected;
    };
    Case const cases[] = {
        { "C:\\x\\Notes.TXT", PathStyle::windows, "txt" },
        { "archive.tar.GZ", PathStyle::windows, "gz" },
        { "C:\\x\\README", PathStyle::windows, "" },
        { ".profile", PathStyle::windows, "" },
        { "notes.", PathStyle::posix, "" },
        { ".a.b", PathStyle::posix, "b" },
        { "C:\\dir.d\\file", PathStyle::windows, "" },
        { "C:/dir/file.MD", PathStyle::windows, "md" },
        { "\\\\?\\C:\\x\\y.Json", PathStyle::windows, "json" },
        { "/home/me/dir.d/", PathStyle::posix, "d" },
        { "/home/me/a.b/..", PathStyle::posix, "" },
        { "/home/me/a\\b.TXT", PathStyle::posix, "txt" },
        { "C:", PathStyle::windows, "" },
        { "", PathStyle::posix, "" },
        { "x.\xC3\x9C\xC3\x84", PathStyle::posix, "\xC3\xBC\xC3\xA4" },
        { "x.\xFF", PathStyle::posix, "\xEF\xBF\xBD" },
        // Windows drops the dots and blanks at a name's end, so the extension is what stands before them.
        { "setup.", PathStyle::windows, "" },
        { "C:\\x\\report.pdf ", PathStyle::windows, "pdf" },
        { "/home/me/report.pdf ", PathStyle::posix, "pdf" },
        { "/home/me/evil.EXE. . ", PathStyle::posix, "exe" },
        { "\\\\?\\C:\\x\\evil.exe.", PathStyle::windows, "exe" },
        { "/home/me/a. b", PathStyle::posix, " b" },
        { "/home/me/...", PathStyle::posix, "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(file_extension(c.path, c.style), c.expected);
    }
}

TEST(FileExtension, StemIsTheLastNameWithoutItsExtension)
{
    struct Case {
        std::string path;
        PathStyle style;
        std::optional<std::string> expected;
    };
    Case const cases[] = {
        { "Plan.TXT", PathStyle::posix, "Plan" },
        { "a.tar.gz", PathStyle::posix, "a.tar" },
        { ".profile", PathStyle::posix, ".profile" },
        { "notes.", PathStyle::posix, "notes" },
        { "clip. . ", PathStyle::posix, "clip" },
        { "report.pdf ", PathStyle::windows, "report" },
        { "...", PathStyle::posix, std::nullopt },
        { "C:\\x\\y.md", PathStyle::windows, "y" },
        { "C:\\", PathStyle::windows, std::nullopt },
        { "", PathStyle::posix, std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(stem_to_string(c.path, c.style), c.expected);
    }
}

TEST(FileExtension, ReadsASystemPathInTheSystemsStyle)
{
    EXPECT_EQ(file_extension(std::filesystem::path("/home/me/dir.d/Notes.TXT")), "txt");
    EXPECT_EQ(file_extension(std::filesystem::path("/home/me/dir.d/README")), "");
    EXPECT_EQ(file_extension(std::filesystem::path("/home/me/a\\b.MD")), "md");
    EXPECT_EQ(file_extension(std::filesystem::path("/home/me/x.\xFF")), "\xEF\xBF\xBD");
}

TEST(PathIsInside, ComparesPrefixRootAndNamesOneByOne)
{
    struct Case {
        std::string folder;
        std::string path;
        PathStyle style;
        bool inside;
    };
    Case const cases[] = {
        { "C:\\Users\\me", "C:\\Users\\me\\Documents\\a.txt", PathStyle::windows, true },
        { "C:\\Users\\me", "C:\\Users\\me", PathStyle::windows, true },
        { "C:\\Users\\me", "C:\\Users\\me2\\a.txt", PathStyle::windows, false },
        { "C:\\Users\\me", "c:\\Users\\me\\a.txt", PathStyle::windows, true },
        { "C:\\Users\\me", "C:\\users\\me\\a.txt", PathStyle::windows, false },
        { "C:\\Users\\me", "\\\\?\\C:\\Users\\me\\a.txt", PathStyle::windows, false },
        { "\\\\?\\C:\\Users\\me", "\\\\?\\c:\\Users\\me\\a.txt", PathStyle::windows, true },
        { "\\\\?\\C:\\Users\\me", "\\\\?\\D:\\Users\\me\\a.txt", PathStyle::windows, false },
        { "C:\\Users\\me\\", "C:/Users/me/x", PathStyle::windows, true },
        { "C:\\Users\\me", "C:Users\\me\\x", PathStyle::windows, false },
        { "\\\\server\\share\\me", "\\\\server\\share\\me\\x", PathStyle::windows, true },
        { "\\\\server\\share\\me", "\\\\?\\UNC\\server\\share\\me\\x", PathStyle::windows, false },
        { "\\\\server\\share", "\\\\server\\other\\x", PathStyle::windows, false },
        { "C:\\Users\\me", "C:\\Users", PathStyle::windows, false },
        { "/home/me", "/home/me/Documents/a.txt", PathStyle::posix, true },
        { "/home/me", "/home/me2/a.txt", PathStyle::posix, false },
        { "/home/me", "/home/Me/a.txt", PathStyle::posix, false },
        { "/home/me/", "/home//me/./x", PathStyle::posix, true },
        { "/home/me", "home/me/x", PathStyle::posix, false },
        { "/home/me", "/home", PathStyle::posix, false },
        { "/", "/etc", PathStyle::posix, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.folder + " | " + c.path);
        EXPECT_EQ(path_is_inside(c.folder, c.path, c.style), c.inside);
    }
    EXPECT_TRUE(
        path_is_inside(std::wstring_view(L"\\\\?\\C:\\Users\\me"), L"\\\\?\\C:\\Users\\me\\x", PathStyle::windows));
    // Names that are not valid UTF-16 are compared unit for unit.
    std::wstring const odd = std::wstring(L"C:\\Users\\") + wchar_t(0xD800);
    EXPECT_TRUE(path_is_inside(std::wstring_view(odd), odd + L"\\x", PathStyle::windows));
    EXPECT_FALSE(
        path_is_inside(std::wstring_view(odd), std::wstring(L"C:\\Users\\") + wchar_t(0xDC00), PathStyle::windows));
}

}
