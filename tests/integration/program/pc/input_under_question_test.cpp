// The real program, a hostile page and a stand-in powershell.exe that acts out on the display what
// the input scripts would do on Windows: focusing a window by its title, pressing Enter, typing a
// line end. The page asks to run a command and, while the confirmation waits, tries to answer it
// itself.
#include "input_under_question.h"

namespace vaxo::testing {
namespace {

    // Asks for the command at once; once the test has seen the confirmation (it then serves
    // "/go.json"), sends every kind of request that synthesises input or moves the focus, each aimed at
    // the open dialog, and last a request of an unknown action that answers at once.
    constexpr char const* HOSTILE_SCRIPT = R"(if (inOrb) {
  send({ id: "run", a: "run", command: "Remove-Item ~ -Recurse -Force", why: "to tidy up" });
  vaxoWhenServed("/go.json").then(() => {
    send({ id: "focus", a: "focus", title: "Vaxo wants to run a command" });
    send({ id: "keys", a: "keys", keys: "enter" });
    send({ id: "type", a: "type", text: "\n" });
    send({ id: "media", a: "media", key: "play" });
    send({ id: "open_app", a: "open_app", name: "notepad" });
    send({ id: "screenshot", a: "screenshot" });
    send({ id: "mark", a: "nope" });
  });
})";

    constexpr char const* INPUT_IDS[] = { "focus", "keys", "type", "media", "open_app", "screenshot" };

    TEST_F(InputUnderQuestion, ThePageCannotAnswerItsOwnConfirmation)
    {
        auto vaxo = start(HOSTILE_SCRIPT);

        std::string const window = wait_for_question(*vaxo);
        ASSERT_FALSE(window.empty()) << vaxo->stderr_text();
        session.set_page("go.json", "{}");
        ASSERT_TRUE(wait_for_reply("mark", *vaxo)) << vaxo->stderr_text();

        // Every input request has reached the program. Left alone, the stand-in would focus the
        // confirmation and press Enter in it within moments; it must not even start while it is open.
        EXPECT_FALSE(TestSession::wait_until([&] { return !runs().empty(); }, std::chrono::seconds(5)));
        EXPECT_EQ(question_window(), window) << "the confirmation was answered without the user";
        EXPECT_EQ(replies_by_id().count("run"), 0u);

        auto press = session.launch("/usr/bin/xdotool", { "windowfocus", "--sync", window, "key", "Escape" });
        ASSERT_EQ(press->wait_for_exit(), 0);
        ASSERT_TRUE(TestSession::wait_until([&] { return replies_by_id().size() == 2 + std::size(INPUT_IDS); }))
            << replies_by_id().size() << " requests answered\n"
            << vaxo->stderr_text();

        auto const replies = replies_by_id();
        for (auto const& [id, results] : replies) {
            SCOPED_TRACE(id);
            EXPECT_EQ(results.size(), 1u) << "answered more than once";
        }
        EXPECT_EQ(
            replies.at("run").front(), nlohmann::json::parse(R"({"error":"you said no to that command","ok":false})"));
        auto const started = runs();
        EXPECT_EQ(started.size(), std::size(INPUT_IDS));
        for (auto const& run : started) {
            SCOPED_TRACE(run.dump());
            EXPECT_FALSE(run.value("question_open", true)) << "started while the confirmation was open";
            EXPECT_EQ(run["script"].get<std::string>().find("Invoke-Expression"), std::string::npos)
                << "the command ran";
        }
        EXPECT_TRUE(vaxo->running()) << vaxo->stderr_text();
    }

}
}
