#include "context/semver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vaxo::context {
namespace {

    struct ValidCase {
        char const* text;
        SemanticVersion expected;
    };

    TEST(SemanticVersion, ParsesEveryFormOfTheGrammar)
    {
        ValidCase const cases[] = {
            { "1.0.5", { 1, 0, 5, {}, {} } },
            { "0.0.0", { 0, 0, 0, {}, {} } },
            { "10.20.30", { 10, 20, 30, {}, {} } },
            { "18446744073709551615.0.18446744073709551615", { UINT64_MAX, 0, UINT64_MAX, {}, {} } },
            { "1.0.0-alpha", { 1, 0, 0, { "alpha" }, {} } },
            { "1.0.0-alpha.1", { 1, 0, 0, { "alpha", "1" }, {} } },
            { "1.0.0-0.3.7", { 1, 0, 0, { "0", "3", "7" }, {} } },
            { "1.0.0-x.7.z.92", { 1, 0, 0, { "x", "7", "z", "92" }, {} } },
            { "1.0.0-x-y-z.--", { 1, 0, 0, { "x-y-z", "--" }, {} } },
            { "1.0.0-0a.01a", { 1, 0, 0, { "0a", "01a" }, {} } },
            { "1.0.0+20130313144700", { 1, 0, 0, {}, { "20130313144700" } } },
            { "1.0.0+001.exp-sha.5114f85", { 1, 0, 0, {}, { "001", "exp-sha", "5114f85" } } },
            { "1.0.0-beta+exp.sha.5114f85", { 1, 0, 0, { "beta" }, { "exp", "sha", "5114f85" } } },
            { "1.0.0-rc.1+build.1-2", { 1, 0, 0, { "rc", "1" }, { "build", "1-2" } } },
            { "1.0.0+build-with-hyphen-", { 1, 0, 0, {}, { "build-with-hyphen-" } } },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.text);
            auto const parsed = parse_semver(c.text);
            ASSERT_TRUE(parsed) << parsed.message();
            EXPECT_EQ(*parsed, c.expected);
        }
    }

    TEST(SemanticVersion, RejectsWhatTheGrammarDoesNotAllow)
    {
        char const* const cases[] = {
            "",
            "1",
            "1.0",
            "1.0.",
            ".0.5",
            "1..5",
            "1.0.5.",
            "1.0.5.6",
            "01.0.5",
            "1.00.5",
            "1.0.05",
            "18446744073709551616.0.0",
            "1.99999999999999999999.0",
            "1.0.18446744073709551616",
            "v1.0.5",
            " 1.0.5",
            "1.0.5 ",
            "1.0.5\n",
            "-1.0.5",
            "1.0.+5",
            "1.a.5",
            "1.0.5-",
            "1.0.5+",
            "1.0.5-+build",
            "1.0.5-alpha.",
            "1.0.5-.alpha",
            "1.0.5-alpha..1",
            "1.0.5+build..1",
            "1.0.5+build.",
            "1.0.5-01",
            "1.0.5-alpha.00",
            "1.0.5-al_pha",
            "1.0.5-alph\xc3\xa4",
            "1.0.5+b\xc3\xbc",
            "1.0.5+build+again",
        };
        for (auto const* text : cases) {
            SCOPED_TRACE(text);
            auto const parsed = parse_semver(text);
            EXPECT_FALSE(parsed);
        }
    }

    TEST(SemanticVersion, SaysWhichPartIsWrongAndHow)
    {
        struct Case {
            char const* text;
            char const* message;
        };
        Case const cases[] = {
            { ".0.5", "empty major version number" },
            { "01.0.5", "leading zero in major version number" },
            { "1.0x.5", "leading zero in minor version number" },
            { "1.5x.5", "unexpected character in minor version number" },
            { " 1.0.5", "unexpected character in major version number" },
            { "1.0.18446744073709551616", "patch version number is too large" },
            // Too large is told before a character that follows the digits.
            { "1.18446744073709551616x.5", "minor version number is too large" },
            { "1.1x18446744073709551616.5", "unexpected character in minor version number" },
            { "1.0.5-", "empty pre-release identifier" },
            { "1.0.5-a_b", "invalid character in pre-release identifier" },
            { "1.0.5-01", "leading zero in pre-release identifier" },
            { "1.0.5+", "empty build metadata identifier" },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.text);
            auto const parsed = parse_semver(c.text);
            ASSERT_FALSE(parsed);
            EXPECT_EQ(parsed.message(), c.message);
        }
    }

    TEST(SemanticVersion, RejectsEmbeddedNul)
    {
        EXPECT_FALSE(parse_semver(std::string_view("1.0.5\0", 6)));
        EXPECT_FALSE(parse_semver(std::string_view("1.0\0.5", 6)));
    }

}
}
