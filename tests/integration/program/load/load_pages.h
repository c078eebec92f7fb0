#pragma once

#include "file_text.h"
#include "test_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vaxo::testing {

// Reports the page's replies in batches, one report per task of the page, so that the page server is
// not what a burst waits for: {event: "replies", replies: [{id, result}, ...]}. A page that wants
// to hear of each reply itself sets window.onReply(id, result).
inline constexpr char const* BATCHED_REPLIES_SCRIPT = R"(
let pendingReplies = [];
window.__pcDone = function (id, result) {
  if (pendingReplies.length === 0)
    setTimeout(function () {
      const batch = pendingReplies;
      pendingReplies = [];
      vaxoReport({ event: "replies", replies: batch });
    }, 0);
  pendingReplies.push({ id: id, result: result });
  if (window.onReply)
    window.onReply(id, result);
};
)";

// A page that, once loaded in the orb, sends `count` "keys" requests with the ids "k0", "k1", ... in
// one synchronous loop, reporting the replies in batches.
inline std::string keys_burst_page(int count)
{
    return R"(<!doctype html>
<meta charset="utf-8">
<title>Vaxo test app page</title>
<script src="/report.js"></script>
<script>)"
        + std::string(BATCHED_REPLIES_SCRIPT) + R"(vaxoReportLoaded();
if (new URLSearchParams(location.search).get("orb") === "desktop") {
  for (let i = 0; i < )"
        + std::to_string(count) + R"(; ++i)
    document.title = "vaxo-orb:x:pc:" + JSON.stringify({ a: "keys", keys: "tab", id: "k" + i });
}
</script>
)";
}

// Every reply the page has reported in batches so far, by its id.
inline std::map<std::string, std::vector<nlohmann::json>> batched_replies(TestSession const& session)
{
    std::map<std::string, std::vector<nlohmann::json>> replies;
    for (auto const& report : session.reports()) {
        if (report.value("event", "") != "replies")
            continue;
        for (auto const& reply : report["replies"])
            replies[reply.value("id", "")].push_back(reply["result"]);
    }
    return replies;
}

// The stand-in powershell.exe first on the session's PATH, and consent already given.
inline void prepare_powershell_session(TestSession& session)
{
    auto const bin = session.root() / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(VAXO_POWERSHELL_STANDIN, bin / "powershell.exe");
    session.prepend_path(bin);
    write_file(session.app_data_folder() / "pc-allowed.txt", "yes");
}

// Waits until `count` requests have their replies; fails, saying how far it got, when the program
// ends first or the wait runs out.
inline ::testing::AssertionResult all_answered(
    TestSession const& session, Process& vaxo, std::size_t count, std::chrono::milliseconds bound = DEFAULT_WAIT)
{
    if (TestSession::wait_until([&] { return batched_replies(session).size() == count || !vaxo.running(); }, bound)
        && vaxo.running())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << batched_replies(session).size() << " of " << count << " requests answered\n"
                                         << vaxo.stderr_text();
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
