#include "support/base64.h"

#include <gtest/gtest.h>

namespace vaxo {

TEST(Base64, MatchesTheStandardVectors)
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
    }
    EXPECT_EQ(base64_encode(std::string("\xFF\xFE\x00", 3)), "//4A");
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
