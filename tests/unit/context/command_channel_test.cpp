#include "context/command_channel.h"

#include "support/json.h"

#include <gtest/gtest.h>

namespace vaxo::context {
namespace {

    TEST(CommandChannel, AnswersEveryCallWithTheRefusalAsAJsonString)
    {
        PermissionAuthority const authority(build_permission_catalogue(), build_command_grants());
        std::string const names[] = {
            "plugin:opener|open_url",
            "plugin:dialog|message",
            "open_url",
            "",
            "plugin:dialog|\"quoted\"\\\n\t",
            "plugin:opener|\xff\xfe",
            std::string(100000, 'n'),
        };
        for (auto const& name : names) {
            SCOPED_TRACE(name.substr(0, 40));
            auto const answer
                = answer_command_call(authority, { name, "orb", "orb", "https://vaxobusiness.chat", false });
            EXPECT_TRUE(answer.failed);
            auto const parsed = parse_json(answer.body);
            ASSERT_TRUE(parsed);
            ASSERT_TRUE(parsed->is_string());
            EXPECT_EQ(answer.body, json_string_literal("Command " + name + " not allowed by ACL"));
        }
    }

    TEST(CommandChannel, TakesTheNameFromTheDecodedPath)
    {
        EXPECT_EQ(command_name_from_path("/plugin:opener|open_url"), "plugin:opener|open_url");
        EXPECT_EQ(command_name_from_path("/"), "");
        EXPECT_EQ(command_name_from_path(""), "");
        EXPECT_EQ(command_name_from_path("//x/y"), "/x/y");
    }

}
}
