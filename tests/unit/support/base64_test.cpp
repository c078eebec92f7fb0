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

}
