#include "file_text.h"
#include "pc_page.h"

#include <gtest/gtest.h>

namespace vaxo::testing {
namespace {

    // The orb's page asks for an action as soon as it loads. A refused first request is followed by a
    // second; once one is allowed, 200 requests go out in one synchronous loop.
    constexpr char const* ORB_SCRIPT = R"(function ask(id) { send({ a: "nope", id: id }); }
window.onReply = function (id, result) {
  if (id === "first" && result.error === "denied")
    ask("second");
  else if (id === "first" || id === "second")
    for (let i = 0; i < 200; ++i)
      ask("r" + i);
};
if (inOrb)
  ask("first");)";

    class PcRequest : public PcPageTest {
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
    };

    TEST_F(PcRequest, ConsentIsAskedAgainAfterARefusalAndEveryRequestGetsOneReply)
    {
        // Dialogs are found and answered by their titles: on a display of this test's own, only its own.
        auto vaxo = start(ORB_SCRIPT, Display::own);

        ASSERT_TRUE(answer_consent("Escape")) << vaxo->stderr_text();
        auto const first = wait_for_reply("first", *vaxo);
        ASSERT_TRUE(first) << vaxo->stderr_text();
        EXPECT_EQ((*first)["result"], nlohmann::json::parse(R"({"error":"denied","ok":false})"));
        EXPECT_EQ(read_file(session.app_data_folder() / "pc-allowed.txt"), "no");

        ASSERT_TRUE(answer_consent("Return")) << vaxo->stderr_text();
        ASSERT_TRUE(TestSession::wait_until([&] { return replies_by_id().size() == 202; }))
            << replies_by_id().size() << " of 202 requests answered\n"
            << vaxo->stderr_text();
        EXPECT_EQ(read_file(session.app_data_folder() / "pc-allowed.txt"), "yes");

        auto const unknown = nlohmann::json::parse(R"({"error":"unknown action nope","ok":false})");
        auto const replies = replies_by_id();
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
