#include "file_text.h"
#include "test_session.h"

#include <gtest/gtest.h>

#include <map>

namespace vaxo::testing {
namespace {

    // The orb's page asks for an action as soon as it loads and reports every window.__pcDone call.
    // A refused first request is followed by a second; once one is allowed, 200 requests go out in one
    // synchronous loop.
    constexpr char const* ORB_PAGE = R"(<!doctype html>
<meta charset="utf-8">
<title>Vaxo test app page</title>
<script src="/report.js"></script>
<script>
function send(id) { document.title = "vaxo-orb:x:pc:" + JSON.stringify({ a: "nope", id: id }); }
window.__pcDone = function (id, result) {
  vaxoReport({ event: "pcDone", id: id, result: result });
  if (id === "first" && result.error === "denied")
    send("second");
  else if (id === "first" || id === "second")
    for (let i = 0; i < 200; ++i)
      send("r" + i);
};
vaxoReportLoaded();
if (new URLSearchParams(location.search).get("orb") === "desktop")
  send("first");
</script>
)";

    bool is_reply(nlohmann::json const& report)
    {
        return report.value("event", "") == "pcDone";
    }

    std::map<std::string, std::vector<nlohmann::json>> replies_by_id(TestSession const& session)
    {
        std::map<std::string, std::vector<nlohmann::json>> replies;
        for (auto const& report : session.reports()) {
            if (is_reply(report))
                replies[report.value("id", "")].push_back(report["result"]);
        }
        return replies;
    }

    class PcRequest : public ::testing::Test {
    protected:
        // Finds the consent box by its title and answers it with a key: Return for its default button
        // "Allow", Escape for "Don't allow".
        bool answer_consent(std::string const& key)
        {
            std::vector<std::string> windows;
            if (!TestSession::wait_until(
                    [&] { return !(windows = session.visible_windows("^Let Vaxo use this PC\\?$")).empty(); }))
                return false;
            return session.answer_window(windows.front(), { key });
        }

        TestSession session;
    };

    TEST_F(PcRequest, ConsentIsAskedAgainAfterARefusalAndEveryRequestGetsOneReply)
    {
        session.set_page("app.html", ORB_PAGE);
        // Dialogs are found and answered by their titles: on a display of this test's own, only its own.
        ASSERT_FALSE(session.use_own_display().empty());
        session.start_page_server();
        auto vaxo = session.launch_vaxo();

        ASSERT_TRUE(answer_consent("Escape")) << vaxo->stderr_text();
        auto const first = session.wait_for_report(
            [](auto const& r) { return is_reply(r) && r.value("id", "") == "first"; }, vaxo.get());
        ASSERT_TRUE(first) << vaxo->stderr_text();
        EXPECT_EQ((*first)["result"], nlohmann::json::parse(R"({"error":"denied","ok":false})"));
        EXPECT_EQ(read_file(session.app_data_folder() / "pc-allowed.txt"), "no");

        ASSERT_TRUE(answer_consent("Return")) << vaxo->stderr_text();
        ASSERT_TRUE(TestSession::wait_until([&] { return replies_by_id(session).size() == 202; }))
            << replies_by_id(session).size() << " of 202 requests answered\n"
            << vaxo->stderr_text();
        EXPECT_EQ(read_file(session.app_data_folder() / "pc-allowed.txt"), "yes");

        auto const unknown = nlohmann::json::parse(R"({"error":"unknown action nope","ok":false})");
        auto const replies = replies_by_id(session);
        for (auto const& [id, results] : replies) {
            SCOPED_TRACE(id);
            ASSERT_EQ(results.size(), 1u) << "answered more than once";
            if (id != "first") {
                EXPECT_EQ(results.front(), unknown);
            }
        }
        EXPECT_TRUE(replies.count("r0") && replies.count("r199") && replies.count("second"));
        EXPECT_TRUE(vaxo->running()) << vaxo->stderr_text();
    }

}
}
