#include "support/numbered_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vaxo {

TEST(NumberedName, IsTheNameFirstThenTheStemNumberedFromTwoWithTheLowerCasedExtension)
{
    struct Case {
        std::string name;
        std::uint32_t n;
        std::string expected;
    };
    Case const cases[] = {
        { "Plan.TXT", 1, "Plan.TXT" },
        { "Plan.TXT", 2, "Plan (2).txt" },
        { "My Clip.webm", 3, "My Clip (3).webm" },
        { "a.tar.GZ", 2, "a.tar (2).gz" },
        { "clip", 1, "clip" },
        // Windows would drop a dot at the end of the name, so none is put there.
        { "clip", 2, "clip (2)" },
        { "\xC3\x9C"
          "bersicht.\xC3\x84",
            12,
            "\xC3\x9C"
            "bersicht (12).\xC3\xA4" },
        { "x.md", 4294967295u, "x (4294967295).md" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.n));
        EXPECT_EQ(numbered_name(c.name, c.n), c.expected);
    }
}

}
