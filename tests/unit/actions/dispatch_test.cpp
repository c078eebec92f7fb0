#include "actions/dispatch.h"

#include "actions/action_worker.h"

#include "request_fixture.h"

#include <gtest/gtest.h>

namespace vaxo::actions {

namespace {

    using Dispatch = RequestFixture;

    std::string outcome_text(ActionStep const& step)
    {
        EXPECT_TRUE(step.outcome()) << "an unknown name waits for nothing";
        return step.outcome() ? print_json(action_result(*step.outcome())) : std::string();
    }

    TEST_F(Dispatch, NameMustMatchExactly)
    {
        consent.restore(true);
        struct Case {
            std::string_view request;
            std::string_view result;
        };
        Case const cases[] = {
            { R"({"a":"Run"})", R"({"error":"unknown action Run","ok":false})" },
            { R"({"a":" run"})", R"({"error":"unknown action  run","ok":false})" },
            { R"({"a":"run "})", R"({"error":"unknown action run ","ok":false})" },
            { R"({"a":"open"})", R"({"error":"unknown action open","ok":false})" },
            { R"({"a":""})", R"({"error":"unknown action ","ok":false})" },
            { R"({})", R"({"error":"unknown action ","ok":false})" },
            { R"({"a":3})", R"({"error":"unknown action ","ok":false})" },
            { R"({"a":["run"]})", R"({"error":"unknown action ","ok":false})" },
            { R"(["a","run"])", R"({"error":"unknown action ","ok":false})" },
        };
        ActionContext ctx = context();
        for (auto const& c : cases) {
            SCOPED_TRACE(c.request);
            EXPECT_EQ(outcome_text(run_action(ctx, *parse_json(c.request))), c.result);
        }
        EXPECT_EQ(dialog_count(), 0u);
    }

    TEST_F(Dispatch, RefusedConsentDeniesEveryName)
    {
        std::vector<std::string> names;
        for (auto const& entry : CATALOGUE)
            names.emplace_back(entry.name);
        names.push_back("nope");
        names.push_back("");
        for (auto const& name : names) {
            SCOPED_TRACE(name);
            std::size_t const before = replies().size();
            fake.application.answer_dialog(false);
            Json request = Json::object();
            request["a"] = name;
            request["id"] = name;
            action_worker(context(), name, request);
            ASSERT_EQ(replies().size(), before + 1);
            EXPECT_EQ(replies().back(), reply(json_string_literal(name), R"({"error":"denied","ok":false})"));
        }
        EXPECT_EQ(dialog_count(), names.size());
    }

    TEST_F(Dispatch, AllowedConsentGoesOnToTheActionInTheSameCall)
    {
        fake.application.answer_dialog(true);
        action_worker(context(), "1", *parse_json(R"({"a":"nope"})"));
        action_worker(context(), "2", *parse_json(R"({"a":""})"));
        ASSERT_EQ(replies().size(), 2u);
        EXPECT_EQ(replies()[0], reply(R"("1")", R"({"error":"unknown action nope","ok":false})"));
        EXPECT_EQ(replies()[1], reply(R"("2")", R"({"error":"unknown action ","ok":false})"));
        EXPECT_EQ(dialog_count(), 1u);
    }

}

}
