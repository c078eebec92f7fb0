// The real program with a thousand "keys" requests waiting for their PowerShell turns: a request that
// needs no PowerShell, sent after them, does not wait for them, and every one of them is still
// answered once, after it.

#include "actions/powershell_slots.h"
#include "file_text.h"
#include "load_pages.h"
#include "powershell_standin.h"

#include <gtest/gtest.h>

namespace vaxo::testing {
namespace {

    constexpr int KEYS = 1000;

    // The keys requests in one synchronous loop, then one find.
    std::string backlog_script()
    {
        return keys_burst_script(KEYS) + R"(
if (inOrb)
  send({ a: "find", query: "x", id: "find" });)";
    }

    class PowerShellBacklog : public ProgramUnderLoad { };

    TEST_F(PowerShellBacklog, AFindBehindAThousandKeysRequestsIsAnsweredWithoutWaitingForThem)
    {
        // The keys requests take every turn and stay; the rest wait.
        use_held_runs();
        auto vaxo = start(backlog_script(), Display::shared);

        long const limit = static_cast<long>(actions::powershell_process_limit());
        ASSERT_TRUE(TestSession::wait_until([&] { return read_running_count(count_file()).running == limit; }))
            << vaxo->stderr_text();
        ASSERT_TRUE(TestSession::wait_until([&] { return replies_by_id().count("find") == 1 || !vaxo->running(); }))
            << "the find waited for the keys requests\n"
            << vaxo->stderr_text();
        auto replies = replies_by_id();
        EXPECT_EQ(replies.at("find"),
            std::vector<nlohmann::json> { nlohmann::json::parse(R"({"ok":true,"text":"nothing found"})") });
        EXPECT_EQ(replies.size(), 1u) << "a keys request was answered before its run ended";

        release_runs();
        ASSERT_TRUE(all_answered(*vaxo, KEYS + 1));
        replies = replies_by_id();
        expect_one_reply_each(replies, "k", KEYS, nlohmann::json::parse(R"({"ok":true,"text":"pressed"})"));
        auto const count = read_running_count(count_file());
        EXPECT_EQ(count.most, limit) << "more PowerShell processes ran at once than the limit";
        EXPECT_EQ(count.running, 0);
        EXPECT_TRUE(vaxo->running()) << vaxo->stderr_text();
    }

}
}
