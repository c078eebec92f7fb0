#include "os/fs.h"

#include "file_text.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace vaxo::os {

// The message's wording is the system's own (Windows and wine word it differently); what the
// program adds is the code and the trimmed line end.
void expect_system_text(std::string const& text, int code)
{
    std::string const suffix = ". (os error " + std::to_string(code) + ")";
    ASSERT_GT(text.size(), suffix.size() + 3) << text;
    EXPECT_TRUE(text.ends_with(suffix)) << text;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
}

TEST(WindowsErrors, CarryTheSystemsTextAndCode)
{
    expect_system_text(os_error_text(ERROR_FILE_NOT_FOUND), 2);
    expect_system_text(os_error_text(std::error_code(ERROR_ACCESS_DENIED, std::system_category())), 5);
}

TEST(WindowsPaths, CanonicalFormIsExtendedLengthWithTheStoredCase)
{
    testing::TempFolder const temp_folder("VaxoCanon-");
    auto const& folder = temp_folder.path();
    testing::write_file(folder / "Inner" / "Note.TXT", "x");

    auto const lower = std::filesystem::path(folder.wstring() + L"\\inner\\..\\INNER\\note.txt");
    auto const canonical = canonicalize_path(lower);
    ASSERT_TRUE(canonical) << canonical.message();
    std::wstring const text = canonical->wstring();
    EXPECT_EQ(text.rfind(L"\\\\?\\", 0), 0u) << canonical->string();
    EXPECT_TRUE(text.ends_with(L"\\Inner\\Note.TXT")) << canonical->string();

    auto const missing = canonicalize_path(folder / "absent.txt");
    ASSERT_FALSE(missing);
    expect_system_text(missing.message(), ERROR_FILE_NOT_FOUND);
}

}
