// The real program under a burst of input requests from the orb's page, with consent already given:
// it never runs more PowerShell processes at once than its limit, and answers every request once.

#include "actions/powershell_slots.h"
#include "file_text.h"
#include "load_pages.h"
#include "powershell_standin.h"

#include <gtest/gtest.h>

#include <thread>

namespace vaxo::testing {
namespace {

    constexpr int REQUESTS = 200;

    class PowerShellBurst : public ProgramUnderLoad { };

    TEST_F(PowerShellBurst, TwoHundredKeysRequestsNeverRunMorePowerShellsThanTheLimitAndAllAreAnswered)
    {
        use_held_runs();
        auto vaxo = start(keys_burst_script(REQUESTS), Display::shared);

        // The program and this test see the same processors.
        long const limit = static_cast<long>(actions::powershell_process_limit());
        ASSERT_TRUE(TestSession::wait_until([&] { return read_running_count(count_file()).running == limit; }))
            << read_running_count(count_file()).running << " running\n"
            << vaxo->stderr_text();
        // Every request has had time to ask for its PowerShell; none more has started.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        EXPECT_EQ(read_running_count(count_file()).most, limit);
        release_runs();

        ASSERT_TRUE(all_answered(*vaxo, REQUESTS));
        auto const replies = replies_by_id();
        expect_one_reply_each(replies, "k", REQUESTS, nlohmann::json::parse(R"({"ok":true,"text":"pressed"})"));
        EXPECT_EQ(replies.size(), static_cast<std::size_t>(REQUESTS)) << "replies to requests that were never sent";
        auto const count = read_running_count(count_file());
        EXPECT_EQ(count.most, limit) << "more PowerShell processes ran at once than the limit";
        EXPECT_EQ(count.running, 0);
    }

}
}
