#include "actions/dispatch.h"
#include "actions/input_actions.h"

#include "action_test_support.h"
#include "script_action_fixture.h"

#include <gtest/gtest.h>

namespace vaxo::actions {

namespace {

}

TEST_F(ScriptActionTest, InputActionsHandTheirScriptAndValuesOverWhole)
{
    // Values full of what PowerShell, a shell or SendKeys would read as syntax.
    std::string const tricky = "a+b {x} $env:PATH; \"q\" 'r' `n \xE2\x80\xAE\xF0\x9F\x98\x80\r\nline two";
    WholeRunCase const cases[] = {
        { "run", from_json<action_run>, Json { { "a", "run" }, { "command", tricky } }, RUN_SCRIPT,
            Json { { "VAXO_CMD", tricky } }, "", R"j({"ok":true,"text":"done (no output)"})j" },
        { "type", from_json<action_type>, Json { { "a", "type" }, { "text", tricky } }, TYPE_SCRIPT,
            Json { { "VAXO_TEXT", tricky } }, "typed\r\n", R"({"ok":true,"text":"typed"})" },
        { "keys", from_json<action_keys>, Json { { "a", "keys" }, { "keys", " Ctrl + T " } }, KEYS_SCRIPT,
            Json { { "VAXO_TEXT", "^t" } }, "pressed", R"({"ok":true,"text":"pressed"})" },
        { "space", from_json<action_keys>, Json { { "a", "keys" }, { "keys", "space" } }, KEYS_SCRIPT,
            Json { { "VAXO_TEXT", " " } }, "pressed", R"({"ok":true,"text":"pressed"})" },
        { "media", from_json<action_media>, Json { { "a", "media" }, { "key", "volup" }, { "times", 80 } },
            MEDIA_SCRIPT, Json { { "VAXO_KEY", "175" }, { "VAXO_TIMES", "50" } }, "done",
            R"({"ok":true,"text":"done"})" },
        { "focus", from_json<action_focus>, Json { { "a", "focus" }, { "title", "*Note\"pad*" } }, FOCUS_SCRIPT,
            Json { { "VAXO_TEXT", "Notepad" } }, "focused Untitled - Notepad",
            R"({"ok":true,"text":"focused Untitled - Notepad"})" },
    };
    for (auto const& c : cases)
        expect_whole_run(c);
}

TEST_F(ScriptActionTest, RunShowsAndRunsTheFirst4000CharactersAfterAllow)
{
    std::string const command = repeat("\xC3\xA9", 4000) + repeat("x", 1000);
    fake.application.answer_dialog(true);
    answer("hello");
    auto context = this->context();
    EXPECT_EQ(reply(carried_out(context, from_json<action_run>(context, with_member("run", "command", command)))),
        R"({"ok":true,"text":"hello"})");
    ASSERT_EQ(fake.application.dialogs.size(), 1u);
    EXPECT_EQ(shown_body(fake.application.dialogs[0]),
        "Vaxo wants to run this on your PC.\n\nCommand (PowerShell), 1 line, 4000 characters:\n"
            + repeat("\xC3\xA9", 4000) + "\n\nOnly allow it if you're happy with it.");
    auto const received = runs();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]["env"], (Json { { "VAXO_CMD", repeat("\xC3\xA9", 4000) } }));
}

TEST_F(ScriptActionTest, RunAsksEvenWithConsentOnAndStartsNothingWhenRefused)
{
    struct Case {
        char const* name;
        std::optional<bool> answer;
    };
    Case const cases[] = { { "don't allow", false }, { "no answer can come", std::nullopt } };
    consent.restore(true);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        fake.application.dialogs.clear();
        fake.application.answer_dialog(c.answer);
        auto context = this->context();
        auto const outcome = carried_out(context,
            from_json<action_run>(
                context, *parse_json(R"({"a":"run","command":"Get-Date","why":"to tell the time"})")));
        EXPECT_EQ(reply(outcome), R"({"error":"you said no to that command","ok":false})");
        ASSERT_EQ(fake.application.dialogs.size(), 1u);
        EXPECT_EQ(fake.application.dialogs[0].title, "Vaxo wants to run a command");
        EXPECT_EQ(shown_body(fake.application.dialogs[0]),
            "to tell the time\n\nCommand (PowerShell), 1 line, 8 characters:\nGet-Date\n\nOnly allow it if you're "
            "happy with "
            "it.");
        EXPECT_EQ(fake.application.dialogs[0].ok_label, "Allow");
        EXPECT_EQ(fake.application.dialogs[0].cancel_label, "Don't allow");
        EXPECT_TRUE(runs().empty());
        // A box that can never be answered leaves the request without a reply.
        EXPECT_EQ(context.unanswerable, !c.answer.has_value());
    }
}

TEST_F(ScriptActionTest, FailedChecksStartNothingAndAskNothing)
{
    struct Case {
        Action action;
        char const* request;
        char const* error;
    };
    Case const cases[] = {
        { from_json<action_run>, R"({"a":"run","command":" \t "})", "no command" },
        { from_json<action_type>, R"({"a":"type","text":""})", "nothing to type" },
        { from_json<action_keys>, R"({"a":"keys","keys":"ctrl+shift+t"})", "that key isn't on Vaxo's list" },
        { from_json<action_media>, R"({"a":"media","key":"Play"})", "unknown media key" },
        { from_json<action_focus>, R"({"a":"focus","title":"*?*"})", "which window?" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.request);
        auto context = this->context();
        auto const outcome = carried_out(context, c.action(context, *parse_json(c.request)));
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.message(), c.error);
    }
    EXPECT_TRUE(fake.application.dialogs.empty());
    EXPECT_TRUE(runs().empty());
}

TEST_F(ScriptActionTest, InputRepliesFollowTheOutput)
{
    std::string const clixml = "#< CLIXML\r\n<Objs Version=\"1.1.0.1\"><S S=\"Error\">boom</S></Objs>";
    ReplyCase const cases[] = {
        { "focus not found", from_json<action_focus>, R"({"a":"focus","title":" Paint "})", "NOTFOUND", "",
            R"({"error":"no open window called Paint","ok":false})" },
        { "focus title holding the marker", from_json<action_focus>, R"({"a":"focus","title":"Report"})",
            "focused Report NOTFOUND.txt", "", R"({"error":"no open window called Report","ok":false})" },
        { "serialised errors dropped", from_json<action_type>, R"({"a":"type","text":"x"})", "typed", clixml,
            R"({"ok":true,"text":"typed"})" },
        { "plain errors appended", from_json<action_keys>, R"({"a":"keys","keys":"tab"})", "pressed",
            "Exception: no desktop", R"({"ok":true,"text":"pressed\nException: no desktop"})" },
        { "errors alone", from_json<action_media>, R"({"a":"media","key":"mute"})", "", "Exception: no shell",
            R"({"ok":true,"text":"Exception: no shell"})" },
        { "command errors only serialised", from_json<action_run>, R"({"a":"run","command":"x"})", "", clixml,
            R"j({"ok":true,"text":"done (no output)"})j" },
        { "command output cut", from_json<action_run>, R"({"a":"run","command":"x"})", repeat("o", 4001), "",
            print_json(ok_text(repeat("o", 4000) + "\xE2\x80\xA6 (cut short)")) },
    };
    for (auto const& c : cases)
        expect_reply(c);
}

TEST_F(ScriptActionTest, InputActionsPassAMissingPowerShell)
{
    standin.hide();
    Action const actions[] = { from_json<action_run>, from_json<action_type>, from_json<action_keys>,
        from_json<action_media>, from_json<action_focus> };
    Json const request = *parse_json(R"({"command":"x","text":"x","keys":"k","key":"play","title":"x"})");
    for (auto const action : actions) {
        fake.application.answer_dialog(true);
        auto context = this->context();
        auto const outcome = carried_out(context, action(context, request));
        ASSERT_FALSE(outcome);
        EXPECT_TRUE(outcome.message().starts_with("couldn't start PowerShell: ")) << outcome.message();
    }
}

TEST_F(ScriptActionTest, InputActionsPassATimeOut)
{
    standin.mode("sleep");
    auto run = check_focus({ .title = "x" });
    ASSERT_TRUE(run);
    run->seconds = 1;
    auto context = this->context();
    auto const focus_outcome = [](Result<std::string> output) { return focus_reply(std::move(output), "x"); };
    EXPECT_EQ(reply(carried_out(context, with_input_script(*run, focus_outcome))),
        R"({"error":"stopped after 1 seconds","ok":false})");
    EXPECT_EQ(reply(carried_out(context, with_script(ScriptRun { RUN_SCRIPT, {}, 1 }, command_reply))),
        R"({"error":"stopped after 1 seconds","ok":false})");
}

TEST_F(ScriptActionTest, AValueWithANulCharacterIsRefusedBeforeAnythingStarts)
{
    // Cut at the NUL, the value would otherwise end early, and on Windows the rest would become a
    // variable of its own.
    std::string const tail("\0PSModulePath=\\\\evil\\share", 26);
    struct Case {
        char const* name;
        Action action;
        Json request;
    };
    Case const cases[] = {
        { "run", from_json<action_run>, with_member("run", "command", "Get-Date" + tail) },
        { "type", from_json<action_type>, with_member("type", "text", "a" + tail) },
        { "focus", from_json<action_focus>, with_member("focus", "title", "Notepad" + tail) },
    };
    consent.restore(true);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = this->context();
        EXPECT_EQ(reply(carried_out(context, c.action(context, c.request))),
            R"({"error":"the request holds a NUL character","ok":false})");
    }
    // Not even the run action's question: nothing could run whatever the answer.
    EXPECT_TRUE(fake.application.dialogs.empty());
    EXPECT_TRUE(runs().empty());
}

}
