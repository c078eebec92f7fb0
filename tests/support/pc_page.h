#pragma once

// The fixture of the tests that run the real program with an orb page asking for "pc" actions:
//
//   class Something : public PcPageTest { };
//   TEST_F(Something, AnswersARequest)
//   {
//       auto vaxo = start(R"(if (inOrb) send({ a: "nope", id: "x" });)", Display::shared);
//       auto const reply = wait_for_reply("x", *vaxo);
//       ASSERT_TRUE(reply) << vaxo->stderr_text();
//       EXPECT_EQ((*reply)["result"], nlohmann::json::parse(R"({"error":"unknown action nope","ok":false})"));
//   }
//
// The page is the test page with "/report.js" and "/pc.js" (tests/support/pages): send(request) asks
// through the orb's title, `inOrb` says whether the page is the orb's, the replies are reported one
// by one or, after vaxoBatchReplies(), in batches, and window.onReply(id, result) hears of each.

#include "test_session.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vaxo::testing {

// Where the program's windows appear: on the display the tests share, or on one of the test's own,
// where a dialog found by its title can only be the program's own.
enum class Display { shared, own };

// The app page: the shared report and "pc" scripts, the report that it loaded, then `script`.
std::string pc_page(std::string const& script);

class PcPageTest : public ::testing::Test {
protected:
    // Consent given before the program starts, as an earlier "Allow" leaves it.
    void give_consent();
    // The stand-in powershell.exe first on the program's PATH; the test chooses its mode with
    // session.set_env.
    void use_powershell_standin();
    // Serves pc_page(script) as the app page, starts the page server and launches the program.
    // Throws when the display or the page server does not start.
    std::unique_ptr<Process> start(std::string const& script, Display display);

    // Every reply the page has reported so far, one by one or in batches: {"id":..., "result":...}
    // and what the page added to it.
    std::vector<nlohmann::json> replies() const;
    // The results of those replies by their requests' ids.
    std::map<std::string, std::vector<nlohmann::json>> replies_by_id() const;
    // The first reply to the request `id`; none after the wait, or as soon as the program has ended
    // without one.
    std::optional<nlohmann::json> wait_for_reply(std::string const& id, Process& vaxo) const;

    TestSession session;
};

}
