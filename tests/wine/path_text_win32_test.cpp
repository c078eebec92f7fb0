#include "support/path_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vaxo {

TEST(WindowsPathText, IsLosslessForUnicodeAndReplacesLoneSurrogates)
{
    EXPECT_EQ(path_text(std::filesystem::path(L"C:\\x\\\u00DCbersicht.md")),
        "C:\\x\\\xC3\x9C"
        "bersicht.md");
    std::wstring odd = L"C:\\x\\a";
    odd.push_back(static_cast<wchar_t>(0xD800));
    EXPECT_EQ(path_text(std::filesystem::path(odd)), "C:\\x\\a\xEF\xBF\xBD");
    EXPECT_EQ(path_from_text("C:\\x\\\xC3\x9C.txt").wstring(), L"C:\\x\\\u00DC.txt");
}

// The names the web view proposes for downloads reach the same conversion, where the standard
// library's own (u8string) throws on a lone surrogate.
TEST(WindowsPathText, EveryUnitSequenceBecomesText)
{
    struct Case {
        std::wstring native;
        std::string text;
    };
    Case const cases[] = {
        { std::wstring(L"clip ") + wchar_t(0xD83C) + wchar_t(0xDFA5) + L".webm", "clip \xF0\x9F\x8E\xA5.webm" },
        { std::wstring(L"a") + wchar_t(0xDC00) + L"b.webm",
            "a\xEF\xBF\xBD"
            "b.webm" },
        { std::wstring(L"a") + wchar_t(0xD800) + L"b.webm",
            "a\xEF\xBF\xBD"
            "b.webm" },
        { std::wstring(L"a") + wchar_t(0xDC00) + wchar_t(0xD800) + L".webm", "a\xEF\xBF\xBD\xEF\xBF\xBD.webm" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(path_text(std::filesystem::path(c.native)), c.text);
    }
}

}
