// The real program under a flood of input requests while a run confirmation waits for the user:
// its threads stay bounded, the input waits for the answer holding no thread, requests beyond what
// may wait are answered at once, other requests keep being answered, and once the user has answered
// every request has had one reply.

#include "actions/action.h"
#include "actions/action_threads.h"
#include "actions/powershell_slots.h"
#include "load_pages.h"
#include "powershell_standin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace vaxo::testing {
namespace {

    constexpr int FLOOD = 3000;
    constexpr int FINDS = 20;
    constexpr char const* QUESTION_TITLE = "Vaxo wants to run a command";

    // Asks for a command at once; once the test has seen the confirmation (it then serves
    // "/go.json"), sends FLOOD keys requests in one synchronous loop, then FINDS finds one after
    // another, each once the one before has been answered, and reports that they were.
    constexpr char const* FLOOD_SCRIPT = R"(vaxoBatchReplies();
let waitingFor = null;
window.onReply = function (id) {
  if (waitingFor && waitingFor.id === id) {
    const done = waitingFor.done;
    waitingFor = null;
    done();
  }
};
function ask(request) { return new Promise(function (done) { waitingFor = { id: request.id, done: done }; send(request); }); }
if (inOrb) {
  send({ id: "run", a: "run", command: "Get-Date" });
  vaxoWhenServed("/go.json").then(async function () {
    for (let i = 0; i < @FLOOD@; ++i)
      send({ a: "keys", keys: "enter", id: "k" + i });
    for (let i = 0; i < @FINDS@; ++i)
      await ask({ a: "find", query: "x", id: "f" + i });
    vaxoReport({ event: "finds answered" });
  });
})";

    std::string flood_script()
    {
        std::string script = FLOOD_SCRIPT;
        script.replace(script.find("@FLOOD@"), 7, std::to_string(FLOOD));
        script.replace(script.find("@FINDS@"), 7, std::to_string(FINDS));
        return script;
    }

    std::size_t thread_count(pid_t pid)
    {
        std::error_code error;
        auto const tasks = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error);
        if (error)
            return 0;
        return static_cast<std::size_t>(std::distance(tasks, std::filesystem::directory_iterator()));
    }

    class RequestFlood : public ProgramUnderLoad { };

    TEST_F(RequestFlood, AFloodBehindAnOpenConfirmationKeepsTheThreadsBoundedAndTheProgramAnswering)
    {
        use_powershell_standin();
        give_consent();
        auto const count_file = session.root() / "count";
        session.set_env("STANDIN_MODE", "write");
        session.set_env("STANDIN_STDOUT", "pressed");
        session.set_env("STANDIN_COUNT", count_file.string());
        // The confirmation is found and answered by its title: on a display of this test's own.
        auto vaxo = start(flood_script(), Display::own);

        auto const question_window = [&] { return session.visible_window(std::string("^") + QUESTION_TITLE + "$"); };
        std::string window;
        ASSERT_TRUE(TestSession::wait_until([&] { return !(window = question_window()).empty(); }))
            << vaxo->stderr_text();
        std::size_t const before = thread_count(vaxo->pid());

        // The flood, and the finds behind it, while the confirmation stays open.
        session.set_page("go.json", "{}");
        std::size_t most = before;
        bool const finds_answered = TestSession::wait_until([&] {
            most = std::max(most, thread_count(vaxo->pid()));
            return session
                       .wait_for_report(
                           [](auto const& r) { return r.value("event", "") == "finds answered"; }, nullptr, 0s)
                       .has_value()
                || !vaxo->running();
        });
        ASSERT_TRUE(finds_answered && vaxo->running()) << vaxo->stderr_text();
        EXPECT_EQ(question_window(), window) << "the confirmation went without the user";
        // The request threads, the PowerShell waiters and what the engine starts meanwhile: far from
        // one thread per request.
        EXPECT_LE(most, before + actions::MAX_REQUEST_THREADS + 2 * actions::MAX_POWERSHELL_PROCESSES + 16)
            << before << " threads before the flood";

        auto const nothing_found = nlohmann::json::parse(R"({"ok":true,"text":"nothing found"})");
        auto const too_many = nlohmann::json::parse(R"({"error":"too many requests at once","ok":false})");
        auto replies = replies_by_id();
        expect_one_reply_each(replies, "f", FINDS, nothing_found);
        // The keys requests that found a place wait for the answer (for their PowerShell turn); the
        // others were answered at once.
        auto const keys_answered = static_cast<std::size_t>(std::count_if(
            replies.begin(), replies.end(), [](auto const& entry) { return entry.first.starts_with("k"); }));
        std::size_t const waiting = FLOOD - keys_answered;
        EXPECT_GT(waiting, 0u);
        EXPECT_LE(waiting, actions::MAX_WAITING_POWERSHELL_RUNS);
        for (auto const& [id, results] : replies) {
            if (!id.starts_with("k"))
                continue;
            EXPECT_EQ(results, std::vector<nlohmann::json> { too_many }) << id;
        }
        EXPECT_EQ(read_running_count(count_file).most, 0) << "input ran under the open confirmation";

        // "Allow": the command runs, then the keys requests that waited.
        ASSERT_TRUE(session.answer_window(window, { "Return" }));
        ASSERT_TRUE(all_answered(*vaxo, 1 + FLOOD + FINDS));
        replies = replies_by_id();
        auto const pressed = nlohmann::json::parse(R"({"ok":true,"text":"pressed"})");
        EXPECT_EQ(replies.at("run"), std::vector<nlohmann::json> { pressed });
        std::size_t waited = 0;
        for (int i = 0; i < FLOOD; ++i) {
            auto const& results = replies.at("k" + std::to_string(i));
            ASSERT_EQ(results.size(), 1u) << "k" << i << " answered more than once";
            waited += results.front() == pressed ? 1 : 0;
        }
        EXPECT_EQ(waited, waiting);
        EXPECT_LE(read_running_count(count_file).most, static_cast<long>(actions::powershell_process_limit()));
        EXPECT_TRUE(vaxo->running()) << vaxo->stderr_text();
    }

}
}
