#include "support/unicode.h"

#include <unicode/uset.h>
#include <unicode/uspoof.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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

// Against the whole of ICU's data: no character outside printable ASCII is shown as itself when the
// characters it passes for hold ASCII punctuation or symbols, or when it is not recommended for
// identifiers.
TEST(Unicode, ShowsNoLookAlikeOfPunctuationAndNothingUnrecommendedAsItself)
{
    UErrorCode status = U_ZERO_ERROR;
    USpoofChecker* checker = uspoof_open(&status);
    USet const* recommended = uspoof_getRecommendedSet(&status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    std::vector<std::string> wrong;
    std::size_t shown_as_themselves = 0;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || how_shown(c) != CharacterShown::itself)
            continue;
        ++shown_as_themselves;
        UChar in[2];
        int32_t length = 0;
        U16_APPEND_UNSAFE(in, length, static_cast<UChar32>(c));
        UChar out[64];
        status = U_ZERO_ERROR;
        int32_t const size = uspoof_getSkeleton(checker, 0, in, length, out, 64, &status);
        bool passes_for_punctuation = false;
        for (int32_t i = 0; i < size; ++i) {
            char16_t const u = out[i];
            passes_for_punctuation = passes_for_punctuation
                || (u > u' ' && u < 0x7F && !(u >= u'0' && u <= u'9') && !(u >= u'a' && u <= u'z')
                    && !(u >= u'A' && u <= u'Z'));
        }
        if (passes_for_punctuation || !uset_contains(recommended, static_cast<UChar32>(c))) {
            char name[16];
            std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
            wrong.push_back(name);
        }
    }
    uspoof_close(checker);
    // The letters, digits and marks of the world's scripts still read as themselves.
    EXPECT_GT(shown_as_themselves, 100000u);
    std::string listed;
    for (std::size_t i = 0; i < wrong.size() && i < 20; ++i)
        listed += wrong[i] + " ";
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " shown as themselves, among them " << listed;
}

}
