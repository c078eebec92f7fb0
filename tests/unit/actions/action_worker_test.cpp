#include "actions/action_worker.h"

#include "actions/consent_question.h"
#include "request_fixture.h"

#include <gtest/gtest.h>

namespace vaxo::actions {

namespace {

    class ActionWorker : public RequestFixture {
    protected:
        ActionWorker() { consent.restore(true); }

        // Sends one argument and waits for its reply.
        std::string answer_to(std::string_view argument)
        {
            std::size_t const before = replies().size();
            send(argument);
            wait_for_replies(before + 1);
            return replies().back();
        }
    };

    TEST_F(ActionWorker, ArgumentThatIsNotJsonStartsNothing)
    {
        std::string_view const arguments[] = {
            "",
            " ",
            "{",
            "{}x",
            "{} {}",
            "\v{}",
            "\xC2\xA0{}",
            "{'a':'info'}",
            "[1,]",
            R"({"id":"\ud800"})",
            "undefined",
        };
        for (auto const argument : arguments) {
            SCOPED_TRACE(argument);
            send(argument);
            EXPECT_EQ(threads.running(), 0u);
        }
        EXPECT_TRUE(replies().empty());
        EXPECT_EQ(dialog_count(), 0u);
    }

    TEST_F(ActionWorker, AnyJsonValueGetsExactlyOneReply)
    {
        struct Case {
            std::string_view argument;
            std::string_view expected_id;
            std::string_view expected_result;
        };
        Case const cases[] = {
            { R"({"id":"r1","a":"nope"})", R"("r1")", R"({"error":"unknown action nope","ok":false})" },
            { " \t\r\n{\"a\":\"nope\",\"id\":\"w\"}\n ", R"("w")", R"({"error":"unknown action nope","ok":false})" },
            { R"({"id":7,"a":"x"})", R"("")", R"({"error":"unknown action x","ok":false})" },
            { R"({"a":"x"})", R"("")", R"({"error":"unknown action x","ok":false})" },
            { R"(["id","a"])", R"("")", R"({"error":"unknown action ","ok":false})" },
            { "3", R"("")", R"({"error":"unknown action ","ok":false})" },
            { R"("text")", R"("")", R"({"error":"unknown action ","ok":false})" },
            { "null", R"("")", R"({"error":"unknown action ","ok":false})" },
            { R"({"id":"n","a":"a\u0000b"})", R"("n")", R"({"error":"unknown action a\u0000b","ok":false})" },
            { R"({"id":"u","a":"x\"y\\z"})", R"("u")", R"({"error":"unknown action x\"y\\z","ok":false})" },
            { "{\"id\":\"\xFF\",\"a\":\"\xC3\"}", "\"\xEF\xBF\xBD\"",
                "{\"error\":\"unknown action \xEF\xBF\xBD\",\"ok\":false}" },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.argument);
            EXPECT_EQ(answer_to(c.argument), reply(c.expected_id, c.expected_result));
        }
        threads.wait_until_idle();
        EXPECT_EQ(replies().size(), std::size(cases));
    }

    TEST_F(ActionWorker, IdIsEchoedAsAnEscapedLiteral)
    {
        struct Case {
            std::string_view id_json;
            std::string_view literal;
        };
        Case const cases[] = {
            { R"("quote\"d")", R"("quote\"d")" },
            { R"("back\\slash")", R"("back\\slash")" },
            { R"("line\nfeed")", R"("line\nfeed")" },
            { R"("\b\t\f\r")", R"("\b\t\f\r")" },
            { R"("nul\u0000 and \u001f")", R"("nul\u0000 and \u001f")" },
            { R"("a/b")", R"("a/b")" },
            { R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\"" },
            { "\"\xF0\x9F\x98\x80 caf\xC3\xA9\"", "\"\xF0\x9F\x98\x80 caf\xC3\xA9\"" },
            { R"("\u2028")", "\"\xE2\x80\xA8\"" },
            { R"(")</script>")", R"(")</script>")" },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.id_json);
            std::string const argument = std::string(R"({"a":"nope","id":)") + std::string(c.id_json) + "}";
            EXPECT_EQ(answer_to(argument), reply(c.literal, R"({"error":"unknown action nope","ok":false})"));
        }
    }

    TEST_F(ActionWorker, DeepAndHugeRequestsAreAnswered)
    {
        std::size_t const depth = 10'000;
        std::string const deep_array = std::string(depth, '[') + std::string(depth, ']');
        EXPECT_EQ(answer_to(deep_array), reply(R"("")", R"({"error":"unknown action ","ok":false})"));

        std::string deep_object;
        for (std::size_t i = 0; i < depth; ++i)
            deep_object += R"({"id":"d","a":)";
        deep_object += "1" + std::string(depth, '}');
        EXPECT_EQ(answer_to(deep_object), reply(R"("d")", R"({"error":"unknown action ","ok":false})"));

        std::string const huge_id(10 * 1024 * 1024, 'i');
        std::string const huge = R"({"a":"x","id":")" + huge_id + "\"}";
        EXPECT_EQ(answer_to(huge), reply("\"" + huge_id + "\"", R"({"error":"unknown action x","ok":false})"));
    }

    TEST_F(ActionWorker, ReplyWithoutAnOrbIsDropped)
    {
        fake.windows.by_label.erase("orb");
        send(R"({"a":"nope","id":"gone"})");
        threads.wait_until_idle();
        // The reply went to the orb, the platform refused it, and nothing else was tried.
        EXPECT_EQ(fake.windows.missing_window_calls, std::vector<std::string> { "orb" });
        EXPECT_FALSE(fake.windows.has_window("orb"));
    }

    TEST_F(ActionWorker, FastRequestOvertakesOneWaitingForTheUser)
    {
        consent.restore(false);
        send(R"({"a":"slow","id":"1"})");
        wait_for_dialogs(1);
        consent.set(true);
        send(R"({"a":"fast","id":"2"})");
        wait_for_replies(1);
        EXPECT_EQ(replies()[0], reply(R"("2")", R"({"error":"unknown action fast","ok":false})"));

        fake.application.answer_dialog(true);
        wait_for_replies(2);
        EXPECT_EQ(replies()[1], reply(R"("1")", R"({"error":"unknown action slow","ok":false})"));
        EXPECT_EQ(dialog_count(), 1u);
    }

    TEST(ReplyScript, IsTheGuardedCallAndNothingElse)
    {
        EXPECT_EQ(
            reply_script("x", ok_text("done")), R"(window.__pcDone&&window.__pcDone("x",{"ok":true,"text":"done"}))");
        Json image = ok_text("shot");
        image["image"] = "data:image/jpeg;base64,AA==";
        EXPECT_EQ(reply_script("", image),
            R"(window.__pcDone&&window.__pcDone("",{"image":"data:image/jpeg;base64,AA==","ok":true,"text":"shot"}))");
        // Texts that actions pass on from the system may hold bytes that are not UTF-8.
        EXPECT_EQ(reply_script("\xFF", action_result(make_error("bad \xC3"))),
            "window.__pcDone&&window.__pcDone(\"\xEF\xBF\xBD\",{\"error\":\"bad \xEF\xBF\xBD\",\"ok\":false})");
    }

}

}
