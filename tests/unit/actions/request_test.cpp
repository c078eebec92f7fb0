#include "actions/action.h"
#include "actions/requests.h"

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

TEST(Request, TheTwoMembersThatAreNoTextsCountOnlyInTheirOwnForm)
{
    struct Case {
        char const* json;
        bool open;
        std::optional<std::uint64_t> times;
    };
    Case const cases[] = {
        { R"({"open":true,"times":3})", true, 3 },
        { R"({"open":"true","times":"3"})", false, std::nullopt },
        { R"({"open":1,"times":3.0})", false, std::nullopt },
        { R"({"open":false,"times":-1})", false, std::nullopt },
        { R"({"times":0})", false, 0 },
        { R"({"times":18446744073709551615})", false, 18446744073709551615u },
        { R"([true])", false, std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.json);
        auto const json = *parse_json(c.json);
        EXPECT_EQ(read_request<CreateFileRequest>(json).open, c.open);
        EXPECT_EQ(read_request<WriteFileRequest>(json).open, c.open);
        EXPECT_EQ(read_request<AppendFileRequest>(json).open, c.open);
        EXPECT_EQ(read_request<MediaRequest>(json).times, c.times);
    }
}

TEST(Request, AFileIsNamedByItsPathWhenThatIsATextThatIsNotEmptyElseByItsName)
{
    struct Case {
        char const* json;
        FileTarget::Kind kind;
        std::string text;
    };
    Case const cases[] = {
        { R"({"path":"/home/me/a.txt","name":"b.txt"})", FileTarget::Kind::path, "/home/me/a.txt" },
        { R"({"path":"","name":"b.txt"})", FileTarget::Kind::name, "b.txt" },
        { R"({"path":7,"name":"b.txt"})", FileTarget::Kind::name, "b.txt" },
        { R"({"path":" "})", FileTarget::Kind::path, " " },
        { R"({})", FileTarget::Kind::name, "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.json);
        auto const target = read_request<AppendFileRequest>(*parse_json(c.json)).target;
        EXPECT_EQ(target.kind, c.kind);
        EXPECT_EQ(target.text, c.text);
    }
}

TEST(Request, ResultsPrintWithSortedMembers)
{
    EXPECT_EQ(print_json(action_result(ok_text("done"))), R"({"ok":true,"text":"done"})");
    EXPECT_EQ(print_json(action_result(make_error("denied"))), R"({"error":"denied","ok":false})");
}

}
