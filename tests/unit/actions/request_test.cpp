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

TEST(Request, ResultsPrintWithSortedMembers)
{
    EXPECT_EQ(print_json(action_result(ok_text("done"))), R"({"ok":true,"text":"done"})");
    EXPECT_EQ(print_json(action_result(make_error("denied"))), R"({"error":"denied","ok":false})");
}

}
