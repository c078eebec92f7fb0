#include "actions/input_scripts.h"
#include "actions/powershell.h"

#include "file_text.h"
#include "powershell_standin.h"
#include "request_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

namespace vaxo::actions {
namespace {

    // Real "pc" requests on their own threads, against the fake orb, with the stand-in powershell.exe
    // recording every run it is given. The fake's dialogs stay open until the test answers them.
    class QuestionGateTest : public RequestFixture {
    protected:
        QuestionGateTest()
        {
            standin.mode("record");
            standin.set("STANDIN_RECORD", record_file().string());
            standin.set("STANDIN_STDOUT", "done");
            consent.allowed = true;
        }

        ~QuestionGateTest() override
        {
            // Lets every thread end before the stand-in's folder and variables go.
            release_runs();
            for (int i = 0; i < 64; ++i)
                fake.answer_dialog(false);
            threads.wait_until_idle();
        }

        std::filesystem::path record_file() const { return standin.root() / "record.jsonl"; }
        std::filesystem::path hold_file() const { return standin.root() / "release"; }

        // Every run stays alive after its output until release_runs.
        void hold_runs() { standin.set("STANDIN_HOLD", hold_file().string()); }
        void release_runs() { testing::write_file(hold_file(), "x"); }

        std::vector<std::string> scripts_run() const
        {
            std::vector<std::string> scripts;
            std::istringstream lines(testing::read_file(record_file()));
            for (std::string line; std::getline(lines, line);)
                scripts.push_back((*parse_json(line))["script"].get<std::string>());
            return scripts;
        }

        // Polls, with a generous bound, for what other threads bring about.
        static bool eventually(std::function<bool()> const& condition)
        {
            auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!condition()) {
                if (std::chrono::steady_clock::now() > deadline)
                    return condition();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return true;
        }

        std::size_t replies_to(std::string const& id)
        {
            auto const all = replies();
            std::string const start = "window.__pcDone&&window.__pcDone(\"" + id + "\",";
            return static_cast<std::size_t>(
                std::count_if(all.begin(), all.end(), [&](std::string const& r) { return r.starts_with(start); }));
        }

        testing::StandinPowerShell standin;
    };

    // Each of them could answer an open dialog: press its default button, type a line end into it,
    // bring it to the front for the next key, or move the focus by hiding and showing the orb.
    struct InputRequest {
        char const* id;
        char const* request;
    };

    constexpr InputRequest INPUT_REQUESTS[] = {
        { "focus", R"({"id":"focus","a":"focus","title":"Vaxo wants to run a command"})" },
        { "keys", R"({"id":"keys","a":"keys","keys":"enter"})" },
        { "type", R"({"id":"type","a":"type","text":"\n"})" },
        { "media", R"({"id":"media","a":"media","key":"play"})" },
        { "open_app", R"({"id":"open_app","a":"open_app","name":"notepad"})" },
        { "screenshot", R"({"id":"screenshot","a":"screenshot"})" },
    };

    TEST_F(QuestionGateTest, InputActionsWaitWhileACommandConfirmationIsOpen)
    {
        send(R"({"id":"run","a":"run","command":"Remove-Item -Recurse ~"})");
        wait_for_dialogs(1);
        for (auto const& input : INPUT_REQUESTS)
            send(input.request);

        ASSERT_TRUE(eventually([&] { return questions.waiting() == std::size(INPUT_REQUESTS); }));
        EXPECT_TRUE(scripts_run().empty());
        EXPECT_TRUE(fake.window("orb").visible) << "the screenshot hid the orb under the open question";
        EXPECT_TRUE(replies().empty());

        fake.answer_dialog(false);
        wait_for_replies(1 + std::size(INPUT_REQUESTS));
        EXPECT_EQ(replies_to("run"), 1u);
        auto const all = replies();
        EXPECT_NE(std::find(all.begin(), all.end(),
                      reply(R"("run")", R"({"error":"you said no to that command","ok":false})")),
            all.end());
        for (auto const& input : INPUT_REQUESTS) {
            SCOPED_TRACE(input.id);
            EXPECT_EQ(replies_to(input.id), 1u);
        }
        auto const scripts = scripts_run();
        EXPECT_EQ(scripts.size(), std::size(INPUT_REQUESTS));
        EXPECT_EQ(std::count(scripts.begin(), scripts.end(), std::string(SCRIPT_PREFIX) + std::string(RUN_SCRIPT)), 0);
    }

    TEST_F(QuestionGateTest, InputActionsWaitWhileTheConsentQuestionIsOpen)
    {
        // With consent off, each request asks; the one allowed first would otherwise press its key into
        // the other's question.
        consent.allowed = false;
        send(R"({"id":"first","a":"keys","keys":"enter"})");
        send(R"({"id":"second","a":"keys","keys":"tab"})");
        wait_for_dialogs(2);
        fake.answer_dialog(true);
        ASSERT_TRUE(eventually([&] { return questions.waiting() == 1; }));
        EXPECT_TRUE(scripts_run().empty());

        fake.answer_dialog(false);
        wait_for_replies(2);
        EXPECT_EQ(replies_to("first") + replies_to("second"), 2u);
        EXPECT_EQ(scripts_run().size(), 1u);
    }

    TEST_F(QuestionGateTest, AQuestionWaitsForInputAlreadyUnderWay)
    {
        hold_runs();
        send(R"({"id":"keys","a":"keys","keys":"enter"})");
        ASSERT_TRUE(eventually([&] { return scripts_run().size() == 1; }));

        // Keys may reach the screen until the run has ended: the question must not be there to take them.
        send(R"({"id":"run","a":"run","command":"Get-Date"})");
        ASSERT_TRUE(eventually([&] { return questions.waiting() == 1; }));
        EXPECT_EQ(dialog_count(), 0u);
        // Input sent meanwhile waits behind the question rather than keep it out.
        send(R"({"id":"more","a":"keys","keys":"tab"})");
        ASSERT_TRUE(eventually([&] { return questions.waiting() == 2; }));

        release_runs();
        wait_for_dialogs(1);
        EXPECT_EQ(scripts_run().size(), 1u);
        fake.answer_dialog(false);
        wait_for_replies(3);
        for (auto const* id : { "keys", "run", "more" }) {
            SCOPED_TRACE(id);
            EXPECT_EQ(replies_to(id), 1u);
        }
        EXPECT_EQ(scripts_run().size(), 2u);
    }

}
}
