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

}
