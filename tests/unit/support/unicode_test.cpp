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

}
