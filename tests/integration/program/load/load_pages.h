#pragma once

// The fixture of the tests that put the real program under a burst of "pc" requests: the orb's page
// reports the replies in batches (vaxoBatchReplies() of tests/support/pages/pc.js), so that the page
// server is not what a burst waits for.

#include "file_text.h"
#include "pc_page.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vaxo::testing {

class ProgramUnderLoad : public PcPageTest {
protected:
    // Consent given, and a stand-in powershell.exe that answers "pressed", counts itself in
    // count_file() and stays until release_runs(): the runs pile up at the program's limit.
    void use_held_runs()
    {
        use_powershell_standin();
        give_consent();
        session.set_env("STANDIN_MODE", "write");
        session.set_env("STANDIN_STDOUT", "pressed");
        session.set_env("STANDIN_COUNT", count_file().string());
        session.set_env("STANDIN_HOLD", (session.root() / "release").string());
    }
    std::filesystem::path count_file() const { return session.root() / "count"; }
    void release_runs() const { write_file(session.root() / "release", "x"); }

    // Waits until `count` requests have their replies; fails, saying how far it got, when the program
    // ends first or the wait runs out.
    ::testing::AssertionResult all_answered(
        Process& vaxo, std::size_t count, std::chrono::milliseconds bound = DEFAULT_WAIT) const
    {
        if (TestSession::wait_until([&] { return replies_by_id().size() == count || !vaxo.running(); }, bound)
            && vaxo.running())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << replies_by_id().size() << " of " << count << " requests answered\n"
                                             << vaxo.stderr_text();
    }
};

// Once loaded in the orb, sends `count` "keys" requests with the ids "k0", "k1", ... in one
// synchronous loop, the replies reported in batches.
inline std::string keys_burst_script(int count)
{
    return R"(vaxoBatchReplies();
if (inOrb) {
  for (let i = 0; i < )"
        + std::to_string(count) + R"(; ++i)
    send({ a: "keys", keys: "tab", id: "k" + i });
})";
}

// The requests "<prefix>0" to "<prefix><count - 1>" have one reply each, and it is `expected`.
inline void expect_one_reply_each(std::map<std::string, std::vector<nlohmann::json>> const& replies,
    std::string const& prefix, int count, nlohmann::json const& expected)
{
    for (int i = 0; i < count; ++i) {
        auto const id = prefix + std::to_string(i);
        SCOPED_TRACE(id);
        auto const found = replies.find(id);
        ASSERT_NE(found, replies.end()) << "no reply";
        ASSERT_EQ(found->second.size(), 1u) << "answered more than once";
        EXPECT_EQ(found->second.front(), expected);
    }
}

}
