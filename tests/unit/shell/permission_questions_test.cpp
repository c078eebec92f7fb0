#include "shell/permission_questions.h"

#include "shell_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vaxo::testing {

namespace {

    // What the web view would do with the answer, as the fake records it.
    class RecordedReply : public platform::PermissionReply {
    public:
        bool pending() const override { return m_pending.load(); }
        void answer(bool allowed) override
        {
            std::lock_guard lock(m_lock);
            m_answers.push_back(allowed);
        }
        void go_away() { m_pending = false; }
        std::vector<bool> answers()
        {
            std::lock_guard lock(m_lock);
            return m_answers;
        }

    private:
        std::atomic<bool> m_pending { true };
        std::mutex m_lock;
        std::vector<bool> m_answers;
    };

    class PermissionQuestions : public ShellTest {
    protected:
        ~PermissionQuestions() override
        {
            // A question left open by a failed test ends as if the event loop had: no thread outlives
            // the fake.
            for (int i = 0; i < 8; ++i)
                platform.application.answer_dialog(std::nullopt);
        }

        std::shared_ptr<RecordedReply> ask()
        {
            auto reply = std::make_shared<RecordedReply>();
            shell::on_permission_question(state, { "https://maps.test", "know your location", reply });
            return reply;
        }

        // Polls for what other threads bring about without a platform call.
        static bool eventually(std::function<bool()> const& condition)
        {
            auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!condition()) {
                if (std::chrono::steady_clock::now() > deadline)
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return true;
        }

        std::size_t dialog_count()
        {
            std::lock_guard lock(platform.application.lock());
            return platform.application.dialogs.size();
        }
    };

}

TEST_F(PermissionQuestions, AreAskedAsTheProgramsOwnQuestionsWithReturnRefusing)
{
    auto const reply = ask();
    platform.application.wait_until([&] { return platform.application.dialogs.size() == 1; });
    platform::MessageDialog const dialog = platform.application.dialogs.front();
    EXPECT_EQ(dialog.title, "Vaxo");
    EXPECT_EQ(dialog.text, "https://maps.test wants to know your location.");
    EXPECT_EQ(dialog.ok_label, "Allow");
    EXPECT_EQ(dialog.cancel_label, "Don't allow");
    EXPECT_EQ(dialog.default_button, platform::DefaultButton::cancel);
    EXPECT_FALSE(dialog.quote);
    ASSERT_TRUE(dialog.still_wanted);
    EXPECT_TRUE(dialog.still_wanted());
    reply->go_away();
    EXPECT_FALSE(dialog.still_wanted()) << "the box would stay open for a request that has gone";
    platform.application.answer_dialog(false);
    state.action_threads.wait_until_idle();
    EXPECT_TRUE(reply->answers().empty()) << "answered a request that has gone";
}

TEST_F(PermissionQuestions, TheAnswerGoesIntoTheReplyOnce)
{
    struct Case {
        char const* name;
        std::optional<bool> answer;
        std::vector<bool> replied;
    };
    Case const cases[] = {
        { "allowed", true, { true } },
        { "refused or closed", false, { false } },
        { "no answer can come", std::nullopt, {} },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t const before = dialog_count();
        auto const reply = ask();
        platform.application.wait_until([&] { return platform.application.dialogs.size() == before + 1; });
        platform.application.answer_dialog(c.answer);
        state.action_threads.wait_until_idle();
        EXPECT_EQ(reply->answers(), c.replied);
    }
}

TEST_F(PermissionQuestions, WaitForTheirTurnAndHoldInputBackWhileOpen)
{
    std::atomic<bool> input_ran { false };
    std::shared_ptr<RecordedReply> reply;
    {
        // Another question of the program's is open.
        auto const open = state.questions.question();
        reply = ask();
        ASSERT_TRUE(eventually([&] { return state.questions.waiting() == 1; }));
        EXPECT_EQ(dialog_count(), 0u) << "two questions on the screen at once";
    }
    platform.application.wait_until([&] { return platform.application.dialogs.size() == 1; });
    // A page that asked for a permission and then sends a key for the box.
    ASSERT_TRUE(state.powershell.run_input([&](actions::InputTurn) { input_ran = true; }));
    EXPECT_EQ(state.powershell.waiting(), 1u);
    EXPECT_FALSE(input_ran.load());
    platform.application.answer_dialog(false);
    ASSERT_TRUE(eventually([&] { return input_ran.load(); }));
    state.action_threads.wait_until_idle();
    EXPECT_EQ(reply->answers(), std::vector<bool> { false });
}

TEST_F(PermissionQuestions, AQuestionThatGetsNoTurnIsNotShownAndThePageHearsNo)
{
    std::atomic<bool> release { false };
    std::vector<std::thread> waiting;
    std::atomic<bool> input_ran { false };
    std::shared_ptr<RecordedReply> reply;
    {
        // As many questions of the program's as may wait: one open, the others in line.
        auto const open = state.questions.question();
        ASSERT_TRUE(open);
        for (std::size_t i = 1; i < actions::MAX_GATE_WAITERS; ++i) {
            waiting.emplace_back([&] {
                auto const turn = state.questions.question();
                while (!release)
                    std::this_thread::yield();
            });
        }
        ASSERT_TRUE(eventually([&] { return state.questions.waiting() == actions::MAX_GATE_WAITERS - 1; }));
        ASSERT_TRUE(state.powershell.run_input([&](actions::InputTurn) { input_ran = true; }));

        reply = ask();
        ASSERT_TRUE(eventually([&] { return !reply->answers().empty(); }));
        EXPECT_EQ(reply->answers(), std::vector<bool> { false });
        EXPECT_EQ(dialog_count(), 0u) << "a question was shown beside the open one";
        EXPECT_FALSE(input_ran.load()) << "input ran while questions were open";
        release = true;
    }
    for (auto& thread : waiting)
        thread.join();
    ASSERT_TRUE(eventually([&] { return input_ran.load(); }));
    state.action_threads.wait_until_idle();
    EXPECT_EQ(reply->answers(), std::vector<bool> { false });
}

TEST_F(PermissionQuestions, ARequestThatHasGoneBeforeItsTurnIsNotAskedAbout)
{
    std::shared_ptr<RecordedReply> reply;
    {
        auto const open = state.questions.question();
        reply = ask();
        ASSERT_TRUE(eventually([&] { return state.questions.waiting() == 1; }));
        reply->go_away();
    }
    state.action_threads.wait_until_idle();
    EXPECT_EQ(dialog_count(), 0u);
    EXPECT_TRUE(reply->answers().empty());
}

}
