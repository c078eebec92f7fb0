// The real program under a burst of "pc" requests from the orb's page, with consent already given:
// every request gets exactly one reply, and a title command sent in the middle of the burst is
// obeyed while the burst is still being answered.

#include "file_text.h"
#include "test_session.h"

#include <gtest/gtest.h>

#include <map>

namespace vaxo::testing {
namespace {

    // Sends 500 requests in one synchronous loop with "big" after the first half. Replies are reported
    // in batches (one report per task of the page) so that the page server is not the bottleneck, each
    // with whether the orb had grown when it came; the orb growing is reported with the number of
    // replies the page had seen by then.
    constexpr char const* BURST_PAGE = R"(<!doctype html>
<meta charset="utf-8">
<title>Vaxo test app page</title>
<script src="/report.js"></script>
<script>
const TOTAL = 500;
const BIG_AFTER = 250;
let replies = 0;
let pending = [];
let grown = false;
function flush() {
  const batch = pending;
  pending = [];
  vaxoReport({ event: "replies", replies: batch });
}
window.__pcDone = function (id, result) {
  ++replies;
  if (pending.length === 0)
    setTimeout(flush, 0);
  pending.push({ id: id, result: result, big: window.innerWidth >= 200 });
};
window.addEventListener("resize", function () {
  if (!grown && window.innerWidth >= 200) {
    grown = true;
    vaxoReport({ event: "grown", replies: replies, width: window.innerWidth });
  }
});
vaxoReportLoaded();
if (new URLSearchParams(location.search).get("orb") === "desktop") {
  for (let i = 0; i < TOTAL; ++i) {
    if (i === BIG_AFTER)
      document.title = "vaxo-orb:x:big";
    document.title = "vaxo-orb:x:pc:" + JSON.stringify({ a: "find", query: "q", id: "r" + i });
  }
}
</script>
)";

    TEST(PcBurst, FiveHundredRequestsGetOneReplyEachAndABigTitleInTheMiddleIsObeyedAtOnce)
    {
        TestSession session;
        write_file(session.app_data_folder() / "pc-allowed.txt", "yes");
        session.set_page("app.html", BURST_PAGE);
        session.start_page_server();
        auto vaxo = session.launch_vaxo();

        struct Reply {
            nlohmann::json result;
            bool orb_big = false; // the orb had grown when the page got the reply
        };
        auto const replies_by_id = [&] {
            std::map<std::string, std::vector<Reply>> replies;
            for (auto const& report : session.reports()) {
                if (report.value("event", "") != "replies")
                    continue;
                for (auto const& reply : report["replies"])
                    replies[reply.value("id", "")].push_back(Reply { reply["result"], reply.value("big", false) });
            }
            return replies;
        };
        ASSERT_TRUE(TestSession::wait_until([&] { return replies_by_id().size() == 500 || !vaxo->running(); }))
            << replies_by_id().size() << " of 500 requests answered\n"
            << vaxo->stderr_text();
        ASSERT_TRUE(vaxo->running()) << vaxo->stderr_text();

        auto const nothing_found = nlohmann::json::parse(R"({"ok":true,"text":"nothing found"})");
        auto const replies = replies_by_id();
        for (int i = 0; i < 500; ++i) {
            auto const id = "r" + std::to_string(i);
            SCOPED_TRACE(id);
            auto const found = replies.find(id);
            ASSERT_NE(found, replies.end()) << "no reply";
            ASSERT_EQ(found->second.size(), 1u) << "answered more than once";
            EXPECT_EQ(found->second.front().result, nothing_found);
            // "big" took effect in its place among the titles: before anything sent after it was answered.
            if (i >= 250) {
                EXPECT_TRUE(found->second.front().orb_big) << "answered before the orb grew";
            }
        }
        EXPECT_EQ(replies.size(), 500u) << "replies to requests that were never sent";

        // The orb grew while replies to the burst were still on their way.
        auto const grown
            = session.wait_for_report([](auto const& r) { return r.value("event", "") == "grown"; }, vaxo.get());
        ASSERT_TRUE(grown) << vaxo->stderr_text();
        EXPECT_LT((*grown)["replies"].get<int>(), 500) << grown->dump();
    }

}
}
