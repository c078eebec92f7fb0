#include "support/json.h"

#include <gtest/gtest.h>

namespace vaxo {

TEST(Json, PrintsCompactlyWithSortedKeysAndExactEscapes)
{
    auto const value = parse_json(R"({"z":1,"a":"x/y","m":[true,null]})");
    ASSERT_TRUE(value);
    EXPECT_EQ(print_json(*value), R"({"a":"x/y","m":[true,null],"z":1})");

    EXPECT_EQ(json_string_literal(std::string("q\"b\\\b\t\n\f\r\x01\x1f", 11)), R"("q\"b\\\b\t\n\f\r\u0001\u001f")");
    EXPECT_EQ(json_string_literal("\xC3\xA9\xF0\x9F\x98\x80"), "\"\xC3\xA9\xF0\x9F\x98\x80\"");
    EXPECT_EQ(json_string_literal("a\xFF"), "\"a\xEF\xBF\xBD\"");
}

TEST(Json, ParsesOneValueWithOnlyWhiteSpaceAround)
{
    EXPECT_TRUE(parse_json(" \t\r\n\"x\" \n"));
    EXPECT_FALSE(parse_json("\"x\" \"y\""));
    EXPECT_FALSE(parse_json("\xC2\xA0\"x\""));
    EXPECT_FALSE(parse_json(""));
    EXPECT_FALSE(parse_json("{"));
}

}
