#include "actions/action_worker.h"

#include "file_text.h"
#include "os/fs.h"
#include "powershell_standin.h"
#include "request_fixture.h"
#include "support/page_call.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <thread>

namespace vaxo::actions {
namespace {

    // Real "pc" requests against the fake orb, with the stand-in powershell.exe answering "pressed"
    // and, until release(), staying alive: each keys request then holds its thread.
    class RequestLimits : public RequestFixture {
    protected:
        RequestLimits()
        {
            consent.restore(true);
            standin.mode("write");
            standin.set("STANDIN_STDOUT", "pressed");
            standin.set("STANDIN_HOLD", (standin.root() / "release").string());
        }

        ~RequestLimits() override
        {
            release();
            threads.wait_until_idle();
        }

        void release() { testing::write_file(standin.root() / "release", "x"); }

        static std::string keys(std::string const& id) { return R"({"a":"keys","keys":"enter","id":")" + id + "\"}"; }

        // The replies by the id they carry.
        std::map<std::string, std::vector<std::string>> replies_by_id()
        {
            std::map<std::string, std::vector<std::string>> found;
            std::string const prefix = page_call_prefix(REPLY_FUNCTION);
            for (auto const& script : replies()) {
                auto const arguments
                    = parse_json("[" + script.substr(prefix.size(), script.size() - prefix.size() - 1) + "]");
                found[(*arguments)[0].get<std::string>()].push_back(print_json((*arguments)[1]));
            }
            return found;
        }

        testing::StandinPowerShell standin;
    };

    TEST_F(RequestLimits, RequestsBeyondTheThreadsWaitAndBeyondTheWaitListAreAnsweredAtOnce)
    {
        // At the limit: as many requests as there are threads and places in the wait list.
        std::size_t const taken = MAX_REQUEST_THREADS + MAX_WAITING_REQUESTS;
        for (std::size_t i = 0; i < taken; ++i)
            send(keys("k" + std::to_string(i)));
        ASSERT_TRUE(testing::eventually([&] {
            return powershell.running() == powershell.limit()
                && powershell.waiting() == MAX_REQUEST_THREADS - powershell.limit();
        }));
        EXPECT_EQ(threads.threads(), MAX_REQUEST_THREADS);
        EXPECT_EQ(threads.running(), taken);
        EXPECT_TRUE(replies().empty());

        // One past it, of any kind: answered at once, and nothing of it runs.
        send(keys("past"));
        send(R"({"a":"find","query":"notes","id":"find"})");
        ASSERT_EQ(replies().size(), 2u);
        EXPECT_EQ(replies()[0], reply(R"("past")", R"({"error":"too many requests at once","ok":false})"));
        EXPECT_EQ(replies()[1], reply(R"("find")", R"({"error":"too many requests at once","ok":false})"));
        EXPECT_EQ(threads.running(), taken);

        release();
        wait_for_replies(taken + 2);
        threads.wait_until_idle();
        auto const answered = replies_by_id();
        EXPECT_EQ(answered.size(), taken + 2);
        for (std::size_t i = 0; i < taken; ++i) {
            auto const id = "k" + std::to_string(i);
            SCOPED_TRACE(id);
            ASSERT_EQ(answered.count(id), 1u);
            EXPECT_EQ(answered.at(id), std::vector<std::string> { R"({"ok":true,"text":"pressed"})" });
        }
        EXPECT_EQ(threads.threads(), MAX_REQUEST_THREADS);
    }

    TEST_F(RequestLimits, ARequestForWhichNoThreadStartsIsAnsweredWithTheSystemsText)
    {
        // The system refuses a thread, as it does when the process's task limit is reached.
        consent.restore(false);
        ActionThreads refusing({ .threads = MAX_REQUEST_THREADS, .waiting = MAX_WAITING_REQUESTS },
            [](std::function<void()>) -> Status { return make_error(os::os_error_text(EAGAIN)); });
        on_pc_command(refusing, context(), R"({"a":"keys","keys":"enter","id":"x"})");
        ASSERT_EQ(replies().size(), 1u);
        EXPECT_EQ(replies()[0],
            reply(R"("x")",
                R"({"error":"couldn't start a thread for that request: )" + os::os_error_text(EAGAIN)
                    + R"(","ok":false})"));
        EXPECT_EQ(refusing.running(), 0u);
        EXPECT_EQ(dialog_count(), 0u) << "the request went on without a thread";

        // The program goes on: the next request that gets a thread is served.
        consent.restore(true);
        send(R"({"a":"nope","id":"next"})");
        wait_for_replies(2);
        EXPECT_EQ(replies()[1], reply(R"("next")", R"({"error":"unknown action nope","ok":false})"));
    }

    // Requests that wait for the user: the fake's dialogs stay open until the test answers them, and
    // the stand-in answers every run with "pressed" at once.
    class GateLimits : public RequestFixture {
    protected:
        GateLimits()
        {
            consent.restore(true);
            standin.mode("write");
            standin.set("STANDIN_STDOUT", "pressed");
        }

        ~GateLimits() override
        {
            for (int i = 0; i < 64; ++i)
                fake.application.answer_dialog(false);
            threads.wait_until_idle();
        }

        std::size_t held_by_the_gate() { return dialog_count() + questions.waiting(); }

        std::size_t replies_saying(std::string_view result)
        {
            std::size_t count = 0;
            for (auto const& script : replies())
                count += script.ends_with("," + std::string(result) + ")") ? 1 : 0;
            return count;
        }

        static constexpr std::string_view TOO_MANY = R"({"error":"too many requests at once","ok":false})";
        testing::StandinPowerShell standin;
    };

    TEST_F(GateLimits, InputBeyondWhatMayWaitForTheUserIsAnsweredAtOnce)
    {
        send(R"({"id":"run","a":"run","command":"Get-Date"})");
        wait_for_dialogs(1);
        // At the limit: the question and as much input as may wait behind it.
        for (std::size_t i = 1; i < MAX_GATE_WAITERS; ++i)
            send(R"({"a":"keys","keys":"enter","id":"k)" + std::to_string(i) + "\"}");
        ASSERT_TRUE(testing::eventually([&] { return questions.waiting() == MAX_GATE_WAITERS - 1; }));
        EXPECT_TRUE(replies().empty());

        // One past it, input or question: answered at once, showing nothing.
        send(R"({"a":"keys","keys":"enter","id":"past"})");
        wait_for_replies(1);
        EXPECT_EQ(replies()[0], reply(R"("past")", TOO_MANY));
        send(R"({"id":"run past","a":"run","command":"Get-Date"})");
        wait_for_replies(2);
        EXPECT_EQ(replies()[1], reply(R"("run past")", TOO_MANY));
        EXPECT_EQ(dialog_count(), 1u);
        // What does not wait for the user is answered as ever.
        send(R"({"a":"find","query":"x","id":"find"})");
        wait_for_replies(3);
        EXPECT_EQ(replies()[2], reply(R"("find")", R"({"ok":true,"text":"nothing found"})"));

        fake.application.answer_dialog(false);
        wait_for_replies(3 + MAX_GATE_WAITERS);
        threads.wait_until_idle();
        EXPECT_EQ(replies_saying(R"({"error":"you said no to that command","ok":false})"), 1u);
        EXPECT_EQ(replies_saying(R"({"ok":true,"text":"pressed"})"), MAX_GATE_WAITERS - 1);
        EXPECT_EQ(replies().size(), 3 + MAX_GATE_WAITERS);
    }

    TEST_F(GateLimits, QuestionsBeyondWhatMayWaitForTheUserAreAnsweredAtOnce)
    {
        // With consent off, every request asks first.
        consent.restore(false);
        for (std::size_t i = 0; i < MAX_GATE_WAITERS; ++i)
            send(R"({"a":"nope","id":"q)" + std::to_string(i) + "\"}");
        ASSERT_TRUE(testing::eventually([&] { return held_by_the_gate() == MAX_GATE_WAITERS; }));
        send(R"({"a":"nope","id":"past"})");
        wait_for_replies(1);
        EXPECT_EQ(replies()[0], reply(R"("past")", TOO_MANY));
        EXPECT_EQ(held_by_the_gate(), MAX_GATE_WAITERS);

        for (std::size_t i = 0; i < MAX_GATE_WAITERS; ++i)
            fake.application.answer_dialog(true);
        wait_for_replies(1 + MAX_GATE_WAITERS);
        EXPECT_EQ(replies_saying(R"({"error":"unknown action nope","ok":false})"), MAX_GATE_WAITERS);
    }

    TEST_F(GateLimits, AFloodBehindAnOpenConfirmationLeavesOtherRequestsTheirThreads)
    {
        send(R"({"id":"run","a":"run","command":"Get-Date"})");
        wait_for_dialogs(1);
        std::size_t const flood = 3000;
        for (std::size_t i = 0; i < flood; ++i)
            send(R"({"a":"keys","keys":"enter","id":"k)" + std::to_string(i) + "\"}");
        wait_for_replies(flood - (MAX_GATE_WAITERS - 1));
        EXPECT_EQ(replies_saying(TOO_MANY), flood - (MAX_GATE_WAITERS - 1));
        EXPECT_LE(threads.threads(), MAX_REQUEST_THREADS);

        // Finds, one after another, while the confirmation stays open and the rest of the flood waits.
        for (int i = 0; i < 20; ++i) {
            std::size_t const before = replies().size();
            send(R"({"a":"find","query":"x","id":"find"})");
            wait_for_replies(before + 1);
            EXPECT_EQ(replies().back(), reply(R"("find")", R"({"ok":true,"text":"nothing found"})"));
        }
        EXPECT_EQ(dialog_count(), 1u);
        EXPECT_EQ(powershell.running(), 0u) << "input ran under the open confirmation";

        fake.application.answer_dialog(true);
        wait_for_replies(1 + flood + 20);
        threads.wait_until_idle();
        EXPECT_EQ(replies_saying(R"({"ok":true,"text":"pressed"})"), MAX_GATE_WAITERS);
    }

    TEST(QuestionGateLimit, RefusesWhatWouldWaitBeyondItsLimitAndNothingElse)
    {
        QuestionGate gate(2);
        {
            // Input while no question is open never waits, and so is never refused.
            auto const a = gate.input();
            auto const b = gate.input();
            auto const c = gate.input();
            EXPECT_TRUE(a && b && c);
        }
        std::atomic<bool> input_held { false };
        std::thread waiting_input;
        {
            auto const question = gate.question();
            ASSERT_TRUE(question);
            // At the limit: the question and one input waiting for it.
            waiting_input = std::thread([&] { input_held = static_cast<bool>(gate.input()); });
            ASSERT_TRUE(testing::eventually([&] { return gate.waiting() == 1; }));
            // One past it: refused at once, question or input.
            EXPECT_FALSE(gate.input());
            EXPECT_FALSE(gate.question());
            EXPECT_EQ(gate.waiting(), 1u);
        }
        waiting_input.join();
        EXPECT_TRUE(input_held) << "the input within the limit was let through once the question closed";
        // Refused turns gave nothing back that they did not hold: the gate is empty again.
        EXPECT_EQ(gate.waiting(), 0u);
        auto const next = gate.question();
        EXPECT_TRUE(next);
    }

}
}
