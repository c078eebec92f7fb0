#include "actions/input_scripts.h"
#include "actions/powershell.h"

#include "file_text.h"
#include "powershell_standin.h"
#include "request_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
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
            consent.restore(true);
        }

        ~QuestionGateTest() override
        {
            // Lets every thread end before the stand-in's folder and variables go.
            release_runs();
            for (int i = 0; i < 64; ++i)
                fake.application.answer_dialog(false);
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

        // They wait for their turn holding no thread, and no question waits behind them.
        ASSERT_TRUE(eventually([&] { return powershell.waiting() == std::size(INPUT_REQUESTS); }));
        ASSERT_TRUE(eventually([&] { return threads.running() == 1; })) << "only the open question holds a thread";
        EXPECT_EQ(questions.waiting(), 0u);
        EXPECT_TRUE(scripts_run().empty());
        EXPECT_TRUE(fake.windows.window("orb").visible) << "the screenshot hid the orb under the open question";
        EXPECT_TRUE(replies().empty());

        fake.application.answer_dialog(false);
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
        // With consent off, the first request asks and the second waits for that answer; neither may
        // press its key into the question.
        consent.restore(false);
        send(R"({"id":"first","a":"keys","keys":"enter"})");
        send(R"({"id":"second","a":"keys","keys":"tab"})");
        wait_for_dialogs(1);
        ASSERT_TRUE(eventually([&] { return consent_question.waiting() == 1; }));
        EXPECT_EQ(dialog_count(), 1u);
        EXPECT_TRUE(scripts_run().empty());

        fake.application.answer_dialog(true);
        wait_for_replies(2);
        EXPECT_EQ(replies_to("first") + replies_to("second"), 2u);
        EXPECT_EQ(scripts_run().size(), 2u);
        EXPECT_EQ(dialog_count(), 1u) << "the second request asked again";
    }

    TEST_F(QuestionGateTest, ABurstOfCommandsIsAskedOneQuestionAtATimeWhileOtherRequestsAreAnswered)
    {
        // As many as may wait for the user at once; beyond them, requests are answered at once
        // (request_limits_test).
        constexpr std::size_t COMMANDS = MAX_GATE_WAITERS;
        for (std::size_t i = 0; i < COMMANDS; ++i) {
            send(R"({"id":"run)" + std::to_string(i) + R"(","a":"run","command":"Write-Output )" + std::to_string(i)
                + R"("})");
        }
        wait_for_dialogs(1);
        ASSERT_TRUE(eventually([&] { return questions.waiting() == COMMANDS - 1; }));
        EXPECT_EQ(dialog_count(), 1u);

        // Requests that ask nothing are answered while the questions wait.
        send(R"({"id":"other","a":"nope"})");
        send(R"({"id":"read","a":"read","path":"missing.txt"})");
        wait_for_replies(2);
        EXPECT_EQ(replies_to("other") + replies_to("read"), 2u);

        std::set<std::string> asked;
        for (std::size_t answered = 0; answered < COMMANDS; ++answered) {
            SCOPED_TRACE(answered);
            wait_for_dialogs(answered + 1);
            ASSERT_TRUE(eventually([&] { return questions.waiting() == COMMANDS - 1 - answered; }));
            EXPECT_EQ(dialog_count(), answered + 1) << "more than one question on the screen";
            asked.insert(fake.application.dialogs.at(answered).quote.value_or(""));
            fake.application.answer_dialog(false);
            wait_for_replies(2 + answered + 1);
        }
        threads.wait_until_idle();
        EXPECT_EQ(asked.size(), COMMANDS) << "a command was asked about twice";
        for (std::size_t i = 0; i < COMMANDS; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(replies_to("run" + std::to_string(i)), 1u);
        }
        EXPECT_EQ(replies().size(), COMMANDS + 2);
        EXPECT_TRUE(scripts_run().empty());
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
        ASSERT_TRUE(eventually([&] { return powershell.waiting() == 1; }));
        EXPECT_EQ(questions.waiting(), 1u);

        release_runs();
        wait_for_dialogs(1);
        EXPECT_EQ(scripts_run().size(), 1u);
        fake.application.answer_dialog(false);
        wait_for_replies(3);
        for (auto const* id : { "keys", "run", "more" }) {
            SCOPED_TRACE(id);
            EXPECT_EQ(replies_to(id), 1u);
        }
        EXPECT_EQ(scripts_run().size(), 2u);
    }

    TEST_F(QuestionGateTest, AQuestionOpensAtOnceWhileInputWaitsForATurnBehindOtherRuns)
    {
        // Every PowerShell turn is taken by runs that do not synthesise input, and last.
        hold_runs();
        for (std::size_t i = 0; i < powershell.limit(); ++i)
            send(R"({"id":"info","a":"info"})");
        ASSERT_TRUE(eventually([&] { return powershell.running() == powershell.limit(); }));
        send(R"({"id":"keys","a":"keys","keys":"enter"})");
        ASSERT_TRUE(eventually([&] { return powershell.waiting() == 1; }));

        // The keys press nothing yet: the question has no reason to wait.
        send(R"({"id":"run","a":"run","command":"Get-Date"})");
        wait_for_dialogs(1);
        EXPECT_EQ(powershell.running(), powershell.limit());
        EXPECT_EQ(powershell.waiting(), 1u);

        fake.application.answer_dialog(false);
        release_runs();
        wait_for_replies(powershell.limit() + 2);
        threads.wait_until_idle();
        EXPECT_EQ(replies_to("keys"), 1u);
        EXPECT_EQ(replies_to("run"), 1u);
        EXPECT_EQ(scripts_run().size(), powershell.limit() + 1);
    }

    TEST(QuestionGate, QuestionsOpenOneAtATimeInTheOrderAsked)
    {
        // Room for the first question and all eight in line behind it.
        QuestionGate gate(1 + 8);
        std::mutex lock;
        std::vector<int> order;
        std::atomic<int> open { 0 };
        std::atomic<int> most_open { 0 };
        std::vector<std::thread> askers;
        {
            auto const first = gate.question();
            for (int i = 0; i < 8; ++i) {
                askers.emplace_back([&, i] {
                    auto const turn = gate.question();
                    int const now = ++open;
                    most_open = std::max(most_open.load(), now);
                    {
                        std::lock_guard guard(lock);
                        order.push_back(i);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    --open;
                });
                // The next one asks only once this one is in line.
                while (gate.waiting() != static_cast<std::size_t>(i) + 1)
                    std::this_thread::yield();
            }
        }
        for (auto& asker : askers)
            asker.join();
        EXPECT_EQ(order, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));
        EXPECT_EQ(most_open.load(), 1);
        EXPECT_EQ(gate.waiting(), 0u);
    }

    TEST(QuestionGate, InputWaitsUntilEveryQuestionInLineHasBeenAnswered)
    {
        QuestionGate gate;
        std::atomic<int> told { 0 };
        gate.when_open_to_input([&] { ++told; });
        std::atomic<bool> second_open { false };
        std::atomic<bool> release_second { false };
        std::thread second;
        {
            auto const first = gate.question();
            second = std::thread([&] {
                auto const turn = gate.question();
                second_open = true;
                while (!release_second)
                    std::this_thread::yield();
            });
            while (gate.waiting() != 1)
                std::this_thread::yield();
            EXPECT_FALSE(gate.try_input()) << "input under an open question";
        }
        while (!second_open)
            std::this_thread::yield();
        EXPECT_FALSE(gate.try_input()) << "input while the second question was open";
        EXPECT_EQ(told.load(), 0) << "told of open input while a question was still in line";
        release_second = true;
        second.join();
        EXPECT_EQ(told.load(), 1);
        EXPECT_TRUE(gate.try_input());
        EXPECT_FALSE(gate.has_questions());
    }

    TEST(QuestionGate, AQuestionOpensOnlyOnceInputUnderWayHasEnded)
    {
        QuestionGate gate;
        std::atomic<bool> open { false };
        std::thread asker;
        {
            auto const input = gate.try_input();
            ASSERT_TRUE(input);
            asker = std::thread([&] {
                auto const turn = gate.question();
                open = true;
            });
            while (gate.waiting() != 1)
                std::this_thread::yield();
            // From the moment it is asked, no new input starts.
            EXPECT_FALSE(gate.try_input());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(open.load());
        }
        asker.join();
        EXPECT_TRUE(open.load());
    }

}
}
