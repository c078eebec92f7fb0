#include "actions/dispatch.h"

#include "request_fixture.h"

#include <gtest/gtest.h>

namespace vaxo::actions {

namespace {

    using Dispatch = RequestFixture;

    std::string outcome_text(ActionOutcome const& outcome)
    {
        return print_json(action_result(outcome));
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
        ActionContext ctx = context();
        std::vector<std::string> names(ACTION_NAMES.begin(), ACTION_NAMES.end());
        names.push_back("nope");
        names.push_back("");
        for (auto const& name : names) {
            SCOPED_TRACE(name);
            fake.application.answer_dialog(false);
            Json request = Json::object();
            request["a"] = name;
            EXPECT_EQ(outcome_text(run_action(ctx, request)), R"({"error":"denied","ok":false})");
        }
        EXPECT_EQ(dialog_count(), names.size());
    }

    TEST_F(Dispatch, AllowedConsentGoesOnToTheActionInTheSameCall)
    {
        ActionContext ctx = context();
        fake.application.answer_dialog(true);
        EXPECT_EQ(outcome_text(run_action(ctx, *parse_json(R"({"a":"nope"})"))),
            R"({"error":"unknown action nope","ok":false})");
        EXPECT_EQ(
            outcome_text(run_action(ctx, *parse_json(R"({"a":""})"))), R"({"error":"unknown action ","ok":false})");
        EXPECT_EQ(dialog_count(), 1u);
    }

}

}
