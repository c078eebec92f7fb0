#include "actions/action_worker.h"

#include "file_text.h"
#include "os/fs.h"
#include "powershell_standin.h"
#include "request_fixture.h"
#include "support/page_call.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <thread>

namespace vaxo::actions {
namespace {

    // Real "pc" requests against the fake orb, with the stand-in powershell.exe answering "pressed"
    // and, until release(), staying alive: each keys request then holds its PowerShell turn.
    class RequestLimits : public RequestFixture {
    protected:
        explicit RequestLimits(std::size_t powershell_limit = powershell_process_limit())
            : RequestFixture(powershell_limit)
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

        std::size_t replies_saying(std::string_view result)
        {
            std::size_t count = 0;
            for (auto const& script : replies())
                count += script.ends_with("," + std::string(result) + ")") ? 1 : 0;
            return count;
        }

        static constexpr std::string_view TOO_MANY = R"({"error":"too many requests at once","ok":false})";
        static constexpr std::string_view PRESSED = R"({"ok":true,"text":"pressed"})";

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

    // Slots for every request thread, so that each keys request holds its thread while its run lasts.
    class RequestThreadLimits : public RequestLimits {
    protected:
        RequestThreadLimits()
            : RequestLimits(MAX_REQUEST_THREADS)
        {
        }
        ~RequestThreadLimits() override
        {
            release();
            threads.wait_until_idle();
        }
    };

    TEST_F(RequestThreadLimits, RequestsBeyondTheThreadsWaitAndBeyondTheWaitListAreAnsweredAtOnce)
    {
        // At the limit: as many requests as there are threads and places in the wait list.
        std::size_t const taken = MAX_REQUEST_THREADS + MAX_WAITING_REQUESTS;
        for (std::size_t i = 0; i < taken; ++i)
            send(keys("k" + std::to_string(i)));
        ASSERT_TRUE(testing::eventually([&] { return powershell.running() == MAX_REQUEST_THREADS; }));
        EXPECT_EQ(threads.threads(), MAX_REQUEST_THREADS);
        EXPECT_EQ(threads.running(), taken);
        EXPECT_TRUE(replies().empty());

        // One past it, of any kind: answered at once, and nothing of it runs.
        send(keys("past"));
        send(R"({"a":"find","query":"notes","id":"find"})");
        ASSERT_EQ(replies().size(), 2u);
        EXPECT_EQ(replies()[0], reply(R"("past")", TOO_MANY));
        EXPECT_EQ(replies()[1], reply(R"("find")", TOO_MANY));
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
            EXPECT_EQ(answered.at(id), std::vector<std::string> { std::string(PRESSED) });
        }
        EXPECT_EQ(threads.threads(), MAX_REQUEST_THREADS);
    }

    TEST_F(RequestLimits, RequestsWaitingForPowerShellHoldNoThreadAndBeyondTheirLimitAreAnsweredAtOnce)
    {
        // At the limit: the runs the slots allow, and as many waiting for a turn as may wait.
        std::size_t const taken = powershell.limit() + MAX_WAITING_POWERSHELL_RUNS;
        for (std::size_t i = 0; i < taken; ++i)
            send(keys("k" + std::to_string(i)));
        ASSERT_TRUE(testing::eventually([&] {
            return powershell.running() == powershell.limit() && powershell.waiting() == MAX_WAITING_POWERSHELL_RUNS;
        }));
        // Only the runs hold threads; those that wait for a turn hold none.
        ASSERT_TRUE(testing::eventually([&] { return threads.running() == powershell.limit(); }));
        EXPECT_TRUE(replies().empty());

        // What needs no PowerShell is answered as if nothing waited.
        for (int i = 0; i < 20; ++i) {
            std::size_t const before = replies().size();
            send(R"({"a":"find","query":"x","id":"find"})");
            wait_for_replies(before + 1);
            EXPECT_EQ(replies().back(), reply(R"("find")", R"({"ok":true,"text":"nothing found"})"));
        }

        // One past it: answered at once, and it runs nothing.
        send(keys("past"));
        wait_for_replies(21);
        EXPECT_EQ(replies().back(), reply(R"("past")", TOO_MANY));
        EXPECT_EQ(powershell.waiting(), MAX_WAITING_POWERSHELL_RUNS);

        release();
        wait_for_replies(21 + taken);
        threads.wait_until_idle();
        auto const answered = replies_by_id();
        for (std::size_t i = 0; i < taken; ++i) {
            auto const id = "k" + std::to_string(i);
            SCOPED_TRACE(id);
            ASSERT_EQ(answered.count(id), 1u);
            EXPECT_EQ(answered.at(id), std::vector<std::string> { std::string(PRESSED) });
        }
        EXPECT_EQ(replies().size(), 21 + taken);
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
    class GateLimits : public RequestLimits {
    protected:
        GateLimits() { standin.set("STANDIN_HOLD", ""); }

        ~GateLimits() override
        {
            for (int i = 0; i < 64; ++i)
                fake.application.answer_dialog(false);
            threads.wait_until_idle();
        }
    };

    TEST_F(GateLimits, QuestionsBeyondWhatMayWaitForTheUserAreAnsweredAtOnceAndInputIsNot)
    {
        // At the limit: one question open and the others in line behind it.
        for (std::size_t i = 0; i < MAX_GATE_WAITERS; ++i)
            send(R"({"id":"run)" + std::to_string(i) + R"(","a":"run","command":"Get-Date"})");
        wait_for_dialogs(1);
        ASSERT_TRUE(testing::eventually([&] { return questions.waiting() == MAX_GATE_WAITERS - 1; }));
        // Input waits for the questions to be answered, however much of it: it holds no thread.
        constexpr std::size_t INPUTS = 3 * MAX_GATE_WAITERS;
        for (std::size_t i = 0; i < INPUTS; ++i)
            send(keys("k" + std::to_string(i)));
        ASSERT_TRUE(testing::eventually([&] { return powershell.waiting() == INPUTS; }));
        EXPECT_TRUE(replies().empty());

        // One question past it: answered at once, showing nothing.
        send(R"({"id":"run past","a":"run","command":"Get-Date"})");
        wait_for_replies(1);
        EXPECT_EQ(replies()[0], reply(R"("run past")", TOO_MANY));
        EXPECT_EQ(dialog_count(), 1u);
        // What does not wait for the user is answered as ever.
        send(R"({"a":"find","query":"x","id":"find"})");
        wait_for_replies(2);
        EXPECT_EQ(replies()[1], reply(R"("find")", R"({"ok":true,"text":"nothing found"})"));
        EXPECT_EQ(powershell.running(), 0u) << "input ran under the open questions";

        for (std::size_t i = 0; i < MAX_GATE_WAITERS; ++i) {
            wait_for_dialogs(i + 1);
            fake.application.answer_dialog(false);
        }
        wait_for_replies(2 + MAX_GATE_WAITERS + INPUTS);
        threads.wait_until_idle();
        EXPECT_EQ(replies_saying(R"({"error":"you said no to that command","ok":false})"), MAX_GATE_WAITERS);
        EXPECT_EQ(replies_saying(PRESSED), INPUTS);
        EXPECT_EQ(replies().size(), 2 + MAX_GATE_WAITERS + INPUTS);
    }

    TEST_F(GateLimits, AFirstUseBurstAsksOnceAndIsCarriedOutAfterAllow)
    {
        // A fresh install: consent off. Every request needs the one answer; none may be refused for it.
        consent.restore(false);
        constexpr std::size_t BURST = 100;
        for (std::size_t i = 0; i < BURST; ++i)
            send(R"({"a":"nope","id":"q)" + std::to_string(i) + "\"}");
        wait_for_dialogs(1);
        ASSERT_TRUE(testing::eventually([&] { return consent_question.waiting() == BURST - 1; }));
        // Only the question holds a thread.
        ASSERT_TRUE(testing::eventually([&] { return threads.running() == 1; }));
        EXPECT_TRUE(replies().empty());

        fake.application.answer_dialog(true);
        wait_for_replies(BURST);
        threads.wait_until_idle();
        EXPECT_EQ(replies_saying(R"({"error":"unknown action nope","ok":false})"), BURST);
        EXPECT_EQ(replies_by_id().size(), BURST);
        EXPECT_EQ(dialog_count(), 1u);
        EXPECT_TRUE(consent.allowed());
    }

    TEST_F(GateLimits, RequestsWaitingForTheConsentAnswerShareItAndBeyondTheirLimitAreAnsweredAtOnce)
    {
        struct Case {
            char const* name;
            bool allow;
            std::string_view result;
        };
        Case const cases[] = {
            { "allowed", true, R"({"error":"unknown action nope","ok":false})" },
            { "refused", false, R"({"error":"denied","ok":false})" },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
            consent.restore(false);
            std::size_t const dialogs_before = dialog_count();
            std::size_t const replies_before = replies().size();
            // At the limit: the request that asks and as many as may wait for its answer.
            std::size_t const taken = 1 + MAX_WAITING_FOR_CONSENT;
            for (std::size_t i = 0; i < taken; ++i)
                send(R"({"a":"nope","id":"q)" + std::to_string(i) + "\"}");
            wait_for_dialogs(dialogs_before + 1);
            ASSERT_TRUE(testing::eventually([&] { return consent_question.waiting() == MAX_WAITING_FOR_CONSENT; }));
            // One past it.
            send(R"({"a":"nope","id":"past"})");
            wait_for_replies(replies_before + 1);
            EXPECT_EQ(replies().back(), reply(R"("past")", TOO_MANY));

            fake.application.answer_dialog(c.allow);
            wait_for_replies(replies_before + 1 + taken);
            threads.wait_until_idle();
            EXPECT_EQ(dialog_count(), dialogs_before + 1) << "asked more than once";
            auto const sent = replies();
            std::size_t const with_result = static_cast<std::size_t>(
                std::count_if(sent.begin() + static_cast<std::ptrdiff_t>(replies_before), sent.end(),
                    [&](std::string const& script) { return script.ends_with("," + std::string(c.result) + ")"); }));
            EXPECT_EQ(with_result, taken);
            EXPECT_EQ(consent.allowed(), c.allow);
        }
    }

    TEST_F(GateLimits, AFloodBehindAnOpenConfirmationLeavesOtherRequestsTheirThreads)
    {
        send(R"({"id":"run","a":"run","command":"Get-Date"})");
        wait_for_dialogs(1);
        std::size_t const flood = 3000;
        for (std::size_t i = 0; i < flood; ++i)
            send(keys("k" + std::to_string(i)));
        // What may wait for a turn waits; the rest is answered at once.
        ASSERT_TRUE(testing::eventually([&] { return replies_saying(TOO_MANY) + powershell.waiting() == flood; }));
        EXPECT_EQ(powershell.waiting(), MAX_WAITING_POWERSHELL_RUNS);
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
        EXPECT_EQ(replies_saying(PRESSED), MAX_WAITING_POWERSHELL_RUNS + 1);
    }

    TEST(QuestionGateLimit, RefusesQuestionsBeyondItsLimitAndNothingElse)
    {
        QuestionGate gate(2);
        {
            // Input while no question is open or waiting goes at once, however much of it.
            auto const a = gate.try_input();
            auto const b = gate.try_input();
            auto const c = gate.try_input();
            EXPECT_TRUE(a && b && c);
        }
        std::atomic<bool> second_asked { false };
        std::thread second;
        {
            auto const question = gate.question();
            ASSERT_TRUE(question);
            // At the limit: the open question and one in line behind it.
            second = std::thread([&] { second_asked = static_cast<bool>(gate.question()); });
            ASSERT_TRUE(testing::eventually([&] { return gate.waiting() == 1; }));
            // One past it: refused at once.
            EXPECT_FALSE(gate.question());
            EXPECT_EQ(gate.waiting(), 1u);
            EXPECT_FALSE(gate.try_input());
        }
        second.join();
        EXPECT_TRUE(second_asked) << "the question within the limit was let through once the first was answered";
        // The refused question gave nothing back that it did not hold: the gate is empty again.
        EXPECT_EQ(gate.waiting(), 0u);
        EXPECT_FALSE(gate.has_questions());
        auto const next = gate.question();
        EXPECT_TRUE(next);
    }

}
}
