#include "support/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace vaxo {

TEST(Ascii, LowersOnlyTheLettersAToZ)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    Case const cases[] = {
        { "HTTPS", "https" },
        { "Notes.TXT", "notes.txt" },
        { "@[`{", "@[`{" },
        { "az AZ 09", "az az 09" },
        { "\xC3\x9C"
          "BER",
            "\xC3\x9C"
            "ber" },
        { "\xC4\xB0I", "\xC4\xB0i" },
        { std::string("A\0B", 3), std::string("a\0b", 3) },
        { "", "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        lower_ascii(text);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(Ascii, ChangesTheCaseOfWideLettersAlone)
{
    static_assert(ascii_upper(L'c') == L'C');
    static_assert(ascii_upper(L'C') == L'C');
    static_assert(ascii_lower(L'Z') == L'z');
    static_assert(ascii_upper(wchar_t(0xE9)) == wchar_t(0xE9));
    static_assert(ascii_lower(char32_t(0x130)) == char32_t(0x130));
    static_assert(is_ascii_letter('q') && is_ascii_letter('Q') && !is_ascii_letter('1') && !is_ascii_letter('['));
    static_assert(!is_ascii_letter(static_cast<char>(0xC3)));
    static_assert(is_ascii_digit('0') && is_ascii_digit('9') && !is_ascii_digit('/') && !is_ascii_digit(':'));
    static_assert(!is_ascii_digit(char32_t(0x0661)));
    EXPECT_EQ(ascii_upper('a'), 'A');
}

TEST(Ascii, ComparesTextOfAnyCharacterTypeWithAsciiText)
{
    static_assert(starts_with_ascii(std::wstring_view(L"\\\\?\\C:"), "\\\\?\\"));
    static_assert(!starts_with_ascii(std::wstring_view(L"\\\\"), "\\\\?\\"));
    static_assert(starts_with_ascii(std::string_view("UNC"), ""));
    static_assert(!starts_with_ascii(std::string_view("unc\\"), "UNC\\"));
    static_assert(equals_ascii(std::wstring_view(L".tmp"), ".tmp"));
    static_assert(!equals_ascii(std::wstring_view(L".tmpx"), ".tmp"));
    static_assert(!equals_ascii(std::string_view(".tm"), ".tmp"));
    // Compared as characters of their own type, never cut down to bytes: U+0141 is not "A".
    EXPECT_FALSE(equals_ascii(std::u16string_view(u"\u0141"), "A"));
}

}
