#include "actions/action_worker.h"

#include "file_text.h"
#include "os/fs.h"
#include "powershell_standin.h"
#include "request_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

namespace vaxo::actions {
namespace {

    // Real "pc" requests against the fake orb, with the stand-in powershell.exe answering "pressed"
    // and, until release(), staying alive: each keys request then holds its thread.
    class RequestLimits : public RequestFixture {
    protected:
        RequestLimits()
        {
            consent.allowed = true;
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
            for (auto const& script : replies()) {
                auto const arguments = parse_json(
                    "[" + script.substr(REPLY_PREFIX.size(), script.size() - REPLY_PREFIX.size() - 1) + "]");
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
        consent.allowed = false;
        ActionThreads refusing({ .threads = MAX_REQUEST_THREADS, .waiting = MAX_WAITING_REQUESTS },
            [](std::function<void()>) -> Status { return make_error(platform::os_error_text(EAGAIN)); });
        on_pc_command(refusing, context(), R"({"a":"keys","keys":"enter","id":"x"})");
        ASSERT_EQ(replies().size(), 1u);
        EXPECT_EQ(replies()[0],
            reply(R"("x")",
                R"({"error":"couldn't start a thread for that request: )" + platform::os_error_text(EAGAIN)
                    + R"(","ok":false})"));
        EXPECT_EQ(refusing.running(), 0u);
        EXPECT_EQ(dialog_count(), 0u) << "the request went on without a thread";

        // The program goes on: the next request that gets a thread is served.
        consent.allowed = true;
        send(R"({"a":"nope","id":"next"})");
        wait_for_replies(2);
        EXPECT_EQ(replies()[1], reply(R"("next")", R"({"error":"unknown action nope","ok":false})"));
    }

}
}
