#include "support/base64.h"

#include <gtest/gtest.h>

namespace vaxo {

TEST(Base64, MatchesTheStandardVectorsBothWays)
{
    std::pair<char const*, char const*> const cases[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
    };
    for (auto const& [input, expected] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(base64_encode(input), expected);
        EXPECT_EQ(base64_decode(expected), input);
    }
    EXPECT_EQ(base64_encode(std::string("\xFF\xFE\x00", 3)), "//4A");
    EXPECT_EQ(base64_decode("//4A"), std::string("\xFF\xFE\x00", 3));
}

TEST(Base64, DecodesWhatItEncodes)
{
    std::string every_byte;
    for (int byte = 0; byte < 256; ++byte)
        every_byte.push_back(static_cast<char>(byte));
    for (std::size_t length = 0; length <= every_byte.size(); ++length) {
        SCOPED_TRACE(length);
        std::string const bytes = every_byte.substr(0, length);
        EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
    }
}

TEST(Base64, DecodesOnlyWholeGroupsOfTheAlphabetWithPaddingAtTheEnd)
{
    struct Case {
        char const* name;
        std::string text;
    };
    Case const cases[] = {
        { "one character short", "Zm9" },
        { "one character over", "Zm9vY" },
        { "padding missing", "Zg" },
        { "padding in an earlier group", "Zg==Zm9v" },
        { "padding first", "=Zm9" },
        { "three padding characters", "Z===" },
        { "padding alone", "====" },
        { "padding before a letter", "Zg=v" },
        { "line feed", "Zm9v\n" },
        { "line feed inside", "Zm9v\nZm9v" },
        { "blank", "Zm 9" },
        { "url-safe", "-_-_" },
        { "non-ASCII", "Zm\xC3\xA9" },
        { "NUL", std::string("Zm9\0", 4) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base64_decode(c.text), std::nullopt);
    }
}

TEST(Base64, LeavesTheBitsThatPaddingLeavesOverAlone)
{
    // "Zg==" is the canonical text for "f"; "Zh==" and "Zm9=" differ only in bits past the bytes.
    EXPECT_EQ(base64_decode("Zh=="), "f");
    EXPECT_EQ(base64_decode("Zm9="), "fo");
}

TEST(Base64, TextCheckTakesOnlyTheAlphabetAndPadding)
{
    struct Case {
        char const* name;
        std::string text;
        bool base64;
    };
    Case const cases[] = {
        { "empty", "", true },
        { "alphabet", "ABCXYZabcxyz0189+/=", true },
        { "whole alphabet", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", true },
        { "line feed", "QUJD\n", false },
        { "blank", "QU JD", false },
        { "url-safe", "QUJD-_", false },
        { "non-ASCII", "QUJD\xC3\xA9", false },
        { "NUL", std::string("QUJD\0", 5), false },
        { "byte 0xFF", "QUJD\xFF", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_base64_text(c.text), c.base64);
    }
    for (int byte = 0; byte < 256; ++byte) {
        char const c = static_cast<char>(byte);
        bool const expected = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
            || c == '/' || c == '=';
        EXPECT_EQ(is_base64_text(std::string(1, c)), expected) << byte;
    }
}

}
