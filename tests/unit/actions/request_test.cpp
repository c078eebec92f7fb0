#include "actions/action.h"

#include <gtest/gtest.h>

namespace vaxo::actions {

TEST(Request, ReadsOnlyStringMembersOfObjects)
{
    auto const request = *parse_json(R"({"a":"find","id":7,"q":"x:y","A":"no"})");
    EXPECT_EQ(request_str(request, "a"), "find");
    EXPECT_EQ(request_str(request, "id"), "");
    EXPECT_EQ(request_str(request, "missing"), "");
    EXPECT_EQ(request_str(*parse_json(R"(["a","find"])"), "a"), "");
    EXPECT_EQ(request_str(*parse_json("3"), "a"), "");
}

TEST(Request, LimitsCountCharactersNotBytes)
{
    std::string const accent_and_emoji = "\xC3\xA9\xF0\x9F\x98\x80x";
    EXPECT_EQ(take_chars(accent_and_emoji, 2), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(take_chars("ab", 5), "ab");
    EXPECT_EQ(cut_text("abc", 3), "abc");
    EXPECT_EQ(cut_text("abcd", 3), "abc\xE2\x80\xA6 (cut short)");
    EXPECT_EQ(cut_text(accent_and_emoji, 1), "\xC3\xA9\xE2\x80\xA6 (cut short)");
}

TEST(Request, ResultsPrintWithSortedMembers)
{
    EXPECT_EQ(print_json(action_result(ok_text("done"))), R"({"ok":true,"text":"done"})");
    EXPECT_EQ(print_json(action_result(make_error("denied"))), R"({"error":"denied","ok":false})");
}

}
