#include "support/unicode.h"

#include <gtest/gtest.h>

namespace vaxo {

TEST(Unicode, TrimsUnicodeWhiteSpaceOnly)
{
    EXPECT_EQ(trim(" \t\n yes\r\n"), "yes");
    EXPECT_EQ(trim("\xC2\xA0x y\xE3\x80\x80"), "x y"); // no-break space, ideographic space
    EXPECT_EQ(trim("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx"); // zero width space is not White_Space
    EXPECT_EQ(trim("   "), "");
}

TEST(Unicode, LowerCasesFully)
{
    EXPECT_EQ(to_lower("ENTER"), "enter");
    EXPECT_EQ(to_lower("\xC3\x84"), "\xC3\xA4");
    EXPECT_EQ(to_lower("\xC4\xB0"), "i\xCC\x87"); // capital I with dot above becomes two characters
}

TEST(Unicode, AlphanumericIsAlphabeticOrNumeric)
{
    EXPECT_TRUE(is_alphanumeric(U'a'));
    EXPECT_TRUE(is_alphanumeric(U'7'));
    EXPECT_TRUE(is_alphanumeric(U'\u00BD')); // vulgar fraction one half is numeric
    EXPECT_TRUE(is_alphanumeric(U'\u4E00'));
    EXPECT_FALSE(is_alphanumeric(U'-'));
    EXPECT_FALSE(is_alphanumeric(U' '));
}

TEST(Unicode, PutsTextOnOneLine)
{
    struct Case {
        char const* name;
        std::string text;
        std::string expected;
    };
    Case const cases[] = {
        { "line ends", "a\nb\r\nc", "a b  c" },
        { "tab, escape and delete", "a\tb\x1B[2Jc\x7F", "a b [2Jc " },
        { "next line, line and paragraph separators",
            "a\xC2\x85"
            "b\xE2\x80\xA8"
            "c\xE2\x80\xA9"
            "d",
            "a b c d" },
        { "format characters stay",
            "a\xE2\x80\xAE"
            "b",
            "a\xE2\x80\xAE"
            "b" },
        { "plain text unchanged", "Vaxo wants to run this on your PC.", "Vaxo wants to run this on your PC." },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(on_one_line(c.text), c.expected);
    }
}

TEST(Unicode, ShowsInvisibleCharactersAsTheirCodePoints)
{
    struct Case {
        char const* name;
        std::string text;
        std::string expected;
    };
    Case const cases[] = {
        { "line feed and tab stay", "a\n\tb", "a\n\tb" },
        { "carriage return and other controls", "a\r\nb\x1B\x7F", "a<U+000D>\nb<U+001B><U+007F>" },
        { "right-to-left override and pop",
            "x\xE2\x80\xAE"
            "cba\xE2\x80\xAC",
            "x<U+202E>cba<U+202C>" },
        { "isolates and marks",
            "\xE2\x81\xA6"
            "a\xE2\x81\xA9\xE2\x80\x8F",
            "<U+2066>a<U+2069><U+200F>" },
        { "zero-width space, joiners, byte-order mark",
            "a\xE2\x80\x8B"
            "b\xE2\x80\x8D"
            "c\xEF\xBB\xBF",
            "a<U+200B>b<U+200D>c<U+FEFF>" },
        { "soft hyphen and Hangul filler",
            "a\xC2\xAD"
            "b\xE3\x85\xA4",
            "a<U+00AD>b<U+3164>" },
        { "line separator",
            "a\xE2\x80\xA8"
            "b",
            "a<U+2028>b" },
        { "tag character above U+FFFF", "a\xF3\xA0\x80\x81", "a<U+E0001>" },
        { "visible letters, spaces and emoji stay", "Get-Date \xC3\xA9\xE3\x80\x80\xF0\x9F\x98\x80",
            "Get-Date \xC3\xA9\xE3\x80\x80\xF0\x9F\x98\x80" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(with_invisible_characters_shown(c.text), c.expected);
    }
}

}
