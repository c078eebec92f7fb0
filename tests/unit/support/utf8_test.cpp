#include "support/utf8.h"

#include <gtest/gtest.h>

namespace vaxo {

TEST(Utf8, LossyDecodingReplacesEachMaximalSubpart)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    Case const cases[] = {
        { "plain", "plain" },
        { "caf\xC3\xA9", "caf\xC3\xA9" },
        { "a\xFF"
          "b",
            "a\xEF\xBF\xBD"
            "b" },
        { "\xE2\x82", "\xEF\xBF\xBD" }, // truncated three-byte form is one subpart
        { "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" }, // a surrogate is three errors
        { "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD" }, // overlong
        { "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" }, // above U+10FFFF
        { "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(decode_utf8_lossy(c.input), c.expected);
        EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected);
    }
}

TEST(Utf8, Utf16LittleEndianUsesSurrogatePairs)
{
    EXPECT_EQ(to_utf16le("A"), std::string("A\0", 2));
    EXPECT_EQ(to_utf16le("\xC3\xA9"), std::string("\xE9\0", 2));
    EXPECT_EQ(to_utf16le("\xF0\x9F\x98\x80"), std::string("\x3D\xD8\x00\xDE", 4));
}

TEST(Utf8, CountsScalarValues)
{
    EXPECT_EQ(count_chars(""), 0u);
    EXPECT_EQ(count_chars("ab\xC3\xA9\xF0\x9F\x98\x80"), 4u);
}

TEST(Utf8, TakesAndCutsByCharactersNotBytes)
{
    std::string const accent_and_emoji = "\xC3\xA9\xF0\x9F\x98\x80x";
    EXPECT_EQ(take_chars(accent_and_emoji, 2), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(take_chars("ab", 5), "ab");
    EXPECT_EQ(cut_text("abc", 3), "abc");
    EXPECT_EQ(cut_text("abcd", 3), "abc\xE2\x80\xA6 (cut short)");
    EXPECT_EQ(cut_text(accent_and_emoji, 1), "\xC3\xA9\xE2\x80\xA6 (cut short)");
}

}
