// The real program under a burst of "pc" requests from the orb's page, with consent already given:
// every request gets exactly one reply, and a title command sent in the middle of the burst is
// obeyed while the burst is still being answered.

#include "load_pages.h"

#include <gtest/gtest.h>

#include <map>

namespace vaxo::testing {
namespace {

    // Sends 500 requests in one synchronous loop with "big" after the first half. Replies are reported
    // in batches so that the page server is not the bottleneck, each with whether the orb had grown
    // when it came; the orb growing is reported with the number of replies the page had seen by then.
    constexpr char const* BURST_SCRIPT = R"(const TOTAL = 500;
const BIG_AFTER = 250;
let replies = 0;
let grown = false;
vaxoBatchReplies(function () { return { big: window.innerWidth >= 200 }; });
window.onReply = function () { ++replies; };
window.addEventListener("resize", function () {
  if (!grown && window.innerWidth >= 200) {
    grown = true;
    vaxoReport({ event: "grown", replies: replies, width: window.innerWidth });
  }
});
if (inOrb) {
  for (let i = 0; i < TOTAL; ++i) {
    if (i === BIG_AFTER)
      document.title = "vaxo-orb:x:big";
    send({ a: "find", query: "q", id: "r" + i });
  }
})";

    class PcBurst : public ProgramUnderLoad { };

    TEST_F(PcBurst, FiveHundredRequestsGetOneReplyEachAndABigTitleInTheMiddleIsObeyedAtOnce)
    {
        give_consent();
        auto vaxo = start(BURST_SCRIPT, Display::shared);

        struct Reply {
            nlohmann::json result;
            bool orb_big = false; // the orb had grown when the page got the reply
        };
        ASSERT_TRUE(all_answered(*vaxo, 500));
        std::map<std::string, std::vector<Reply>> by_id;
        for (auto const& reply : replies())
            by_id[reply.value("id", "")].push_back(Reply { reply["result"], reply.value("big", false) });

        auto const nothing_found = nlohmann::json::parse(R"({"ok":true,"text":"nothing found"})");
        for (int i = 0; i < 500; ++i) {
            auto const id = "r" + std::to_string(i);
            SCOPED_TRACE(id);
            auto const found = by_id.find(id);
            ASSERT_NE(found, by_id.end()) << "no reply";
            ASSERT_EQ(found->second.size(), 1u) << "answered more than once";
            EXPECT_EQ(found->second.front().result, nothing_found);
            // "big" took effect in its place among the titles: before anything sent after it was answered.
            if (i >= 250) {
                EXPECT_TRUE(found->second.front().orb_big) << "answered before the orb grew";
            }
        }
        EXPECT_EQ(by_id.size(), 500u) << "replies to requests that were never sent";

        // The orb grew while replies to the burst were still on their way.
        auto const grown
            = session.wait_for_report([](auto const& r) { return r.value("event", "") == "grown"; }, vaxo.get());
        ASSERT_TRUE(grown) << vaxo->stderr_text();
        EXPECT_LT((*grown)["replies"].get<int>(), 500) << grown->dump();
    }

}
}
