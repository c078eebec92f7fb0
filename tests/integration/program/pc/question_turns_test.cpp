// The program's questions against a page that tries to hurry them, pile them up or slip input past
// them, through the real program on a display of the test's own: an Enter in the moment a question
// appears answers nothing, a burst of commands is asked about one at a time, and the web view's
// permission question holds input back and refuses on Enter.
#include "input_under_question.h"

#include <algorithm>
#include <set>

namespace vaxo::testing {
namespace {

    TEST_F(InputUnderQuestion, AnEnterInTheMomentTheQuestionAppearsAnswersNothing)
    {
        auto vaxo = start(R"(if (inOrb) send({ id: "run", a: "run", command: "Write-Output hi" });)");

        std::string const window = wait_for_question(*vaxo);
        ASSERT_FALSE(window.empty()) << vaxo->stderr_text();
        // The user was typing in the chat and presses Enter as the dialog comes up under the pointer.
        auto press = session.launch("/usr/bin/xdotool", { "windowfocus", "--sync", window, "key", "Return" });
        ASSERT_EQ(press->wait_for_exit(), 0);
        EXPECT_FALSE(TestSession::wait_until([&] { return question_window().empty(); }, std::chrono::milliseconds(700)))
            << "the Enter answered the question";
        EXPECT_EQ(replies_by_id().count("run"), 0u);
        EXPECT_TRUE(runs().empty());

        // A deliberate Enter, once the dialog has been in front for a second, allows the command.
        ASSERT_TRUE(session.answer_window(window, { "Return" }));
        auto const reply = wait_for_reply("run", *vaxo);
        ASSERT_TRUE(reply) << vaxo->stderr_text();
        EXPECT_EQ((*reply)["result"], nlohmann::json::parse(R"({"ok":true,"text":"done"})"));
        auto const started = runs();
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started.front()["env"]["VAXO_CMD"], "Write-Output hi");
    }

    TEST_F(InputUnderQuestion, ABurstOfCommandsIsAskedAboutOneAtATime)
    {
        constexpr int COMMANDS = 5;
        auto vaxo = start("if (inOrb) for (let i = 0; i < " + std::to_string(COMMANDS)
            + "; ++i) send({ id: 'run' + i, a: 'run', command: 'Write-Output ' + i });");

        std::set<std::string> asked;
        std::size_t most_at_once = 0;
        for (int answered = 0; answered < COMMANDS; ++answered) {
            SCOPED_TRACE(answered);
            std::vector<std::string> open;
            ASSERT_TRUE(TestSession::wait_until([&] {
                open = session.visible_windows(std::string("^") + QUESTION_TITLE + "$");
                most_at_once = std::max(most_at_once, open.size());
                return !open.empty();
            })) << vaxo->stderr_text();
            // Give the rest a moment to show themselves, were they not held back.
            TestSession::wait_until(
                [&] {
                    open = session.visible_windows(std::string("^") + QUESTION_TITLE + "$");
                    most_at_once = std::max(most_at_once, open.size());
                    return false;
                },
                std::chrono::milliseconds(answered == 0 ? 2000 : 300));
            ASSERT_FALSE(open.empty());
            asked.insert(open.front());
            auto press = session.launch("/usr/bin/xdotool", { "windowfocus", "--sync", open.front(), "key", "Escape" });
            ASSERT_EQ(press->wait_for_exit(), 0);
            ASSERT_TRUE(TestSession::wait_until([&] { return replies_by_id().size() == std::size_t(answered) + 1; }))
                << vaxo->stderr_text();
        }
        EXPECT_EQ(most_at_once, 1u) << "several questions on the screen at once";
        EXPECT_EQ(asked.size(), std::size_t(COMMANDS));
        auto const replies = replies_by_id();
        for (int i = 0; i < COMMANDS; ++i) {
            SCOPED_TRACE(i);
            auto const found = replies.find("run" + std::to_string(i));
            ASSERT_NE(found, replies.end());
            ASSERT_EQ(found->second.size(), 1u);
            EXPECT_EQ(
                found->second.front(), nlohmann::json::parse(R"({"error":"you said no to that command","ok":false})"));
        }
        EXPECT_TRUE(runs().empty());
    }

    // The permission question is one of the program's windows titled "Vaxo", the size of a message
    // box, unlike the main window.
    std::string permission_window(TestSession& session)
    {
        for (std::string const& window : session.visible_windows("^Vaxo$")) {
            auto geometry = session.launch("/usr/bin/xdotool", { "getwindowgeometry", "--shell", window });
            geometry->wait_for_exit();
            std::string const text = geometry->stdout_text();
            auto const width = text.find("WIDTH=");
            if (width != std::string::npos && std::stoi(text.substr(width + 6)) < 900)
                return window;
        }
        return {};
    }

    TEST_F(InputUnderQuestion, APermissionQuestionHoldsInputBackAndRefusesOnEnter)
    {
        // The page asks where the user is, then presses Enter for the box.
        auto vaxo = start(R"(if (inOrb) {
  navigator.geolocation.getCurrentPosition(
    function () { vaxoReport({ event: "where", code: 0 }); },
    function (e) { vaxoReport({ event: "where", code: e.code }); },
    { timeout: 60000 });
  vaxoWhenServed("/go.json").then(() => {
    send({ id: "keys", a: "keys", keys: "enter" });
    send({ id: "mark", a: "nope" });
  });
})");

        std::string window;
        ASSERT_TRUE(TestSession::wait_until([&] { return !(window = permission_window(session)).empty(); }))
            << vaxo->stderr_text();
        session.set_page("go.json", "{}");
        ASSERT_TRUE(wait_for_reply("mark", *vaxo)) << vaxo->stderr_text();
        EXPECT_FALSE(TestSession::wait_until([&] { return !runs().empty(); }, std::chrono::seconds(3)))
            << "a key was pressed while the permission question was open";
        EXPECT_EQ(permission_window(session), window);

        ASSERT_TRUE(session.answer_window(window, { "Return" }));
        auto const where
            = session.wait_for_report([](auto const& r) { return r.value("event", "") == "where"; }, vaxo.get());
        ASSERT_TRUE(where) << vaxo->stderr_text();
        EXPECT_EQ(where->value("code", -1), 1) << "Enter did not refuse";
        ASSERT_TRUE(wait_for_reply("keys", *vaxo)) << vaxo->stderr_text();
        auto const started = runs();
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started.front()["env"]["VAXO_TEXT"], "{ENTER}");
    }

}
}
