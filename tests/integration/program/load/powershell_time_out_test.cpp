// The real program with a powershell.exe that never ends: requests that run it at the same time
// are each stopped at their time-out, and nothing of theirs is left running.

#include "file_text.h"
#include "powershell_standin.h"
#include "test_session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace vaxo::testing {
namespace {

    constexpr int REQUESTS = 20;

    // Sends the requests in one synchronous loop as soon as the orb's page has loaded.
    constexpr char const* KEYS_PAGE = R"(<!doctype html>
<meta charset="utf-8">
<title>Vaxo test app page</title>
<script src="/report.js"></script>
<script>
window.__pcDone = function (id, result) { vaxoReport({ event: "pcDone", id: id, result: result }); };
vaxoReportLoaded();
if (new URLSearchParams(location.search).get("orb") === "desktop") {
  for (let i = 0; i < 20; ++i)
    document.title = "vaxo-orb:x:pc:" + JSON.stringify({ a: "keys", keys: "tab", id: "k" + i });
}
</script>
)";

    // The live processes (zombies left out: they have ended) of a process group.
    std::vector<pid_t> live_members(pid_t group)
    {
        std::vector<pid_t> members;
        for (auto const& entry : std::filesystem::directory_iterator("/proc")) {
            std::string const name = entry.path().filename().string();
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line))
                continue;
            // After the name in parentheses: state, parent, group.
            auto const close = line.rfind(')');
            if (close == std::string::npos)
                continue;
            std::istringstream fields(line.substr(close + 1));
            char state = 0;
            pid_t parent = 0;
            pid_t member_group = 0;
            fields >> state >> parent >> member_group;
            if (member_group == group && state != 'Z')
                members.push_back(static_cast<pid_t>(std::stol(name)));
        }
        return members;
    }

    TEST(PowerShellTimeOut, TwentyChildrenThatNeverEndAreEachStoppedAndLeaveNothingBehind)
    {
        TestSession session;
        auto const bin = session.root() / "bin";
        auto const pids = session.root() / "pids";
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(pids);
        std::filesystem::copy_file(VAXO_POWERSHELL_STANDIN, bin / "powershell.exe");
        session.prepend_path(bin);
        session.set_env("STANDIN_MODE", "hang");
        session.set_env("STANDIN_PID_FOLDER", pids.string());
        write_file(session.app_data_folder() / "pc-allowed.txt", "yes");
        session.set_page("app.html", KEYS_PAGE);
        session.start_page_server();
        auto vaxo = session.launch_vaxo();

        auto const replies_by_id = [&] {
            std::map<std::string, std::vector<nlohmann::json>> replies;
            for (auto const& report : session.reports()) {
                if (report.value("event", "") == "pcDone")
                    replies[report.value("id", "")].push_back(report["result"]);
            }
            return replies;
        };
        // Twenty seconds each: well within the wait only when they run side by side.
        ASSERT_TRUE(TestSession::wait_until([&] { return replies_by_id().size() == REQUESTS || !vaxo->running(); }))
            << replies_by_id().size() << " of " << REQUESTS << " requests answered\n"
            << vaxo->stderr_text();
        ASSERT_TRUE(vaxo->running()) << vaxo->stderr_text();

        auto const stopped = nlohmann::json::parse(R"({"error":"stopped after 20 seconds","ok":false})");
        auto const replies = replies_by_id();
        for (int i = 0; i < REQUESTS; ++i) {
            auto const id = "k" + std::to_string(i);
            SCOPED_TRACE(id);
            auto const found = replies.find(id);
            ASSERT_NE(found, replies.end()) << "no reply";
            ASSERT_EQ(found->second.size(), 1u) << "answered more than once";
            EXPECT_EQ(found->second.front(), stopped);
        }

        // Every stand-in wrote its own id and its grandchild's; the stand-in led a process group of
        // its own, and nothing of any of those groups still runs.
        std::set<pid_t> standins;
        std::vector<pid_t> started;
        for (auto const& entry : std::filesystem::directory_iterator(pids)) {
            if (entry.path().extension() == ".tmp")
                continue;
            auto const [own, grandchild] = read_hang_pids(entry.path());
            SCOPED_TRACE(entry.path().filename().string());
            ASSERT_GT(own, 0);
            ASSERT_GT(grandchild, 0);
            standins.insert(own);
            started.insert(started.end(), { own, grandchild });
        }
        EXPECT_EQ(standins.size(), static_cast<std::size_t>(REQUESTS)) << "one stand-in for each request";
        auto const left = [&] {
            std::vector<pid_t> running;
            for (pid_t const pid : started) {
                if (!process_gone(pid))
                    running.push_back(pid);
            }
            for (pid_t const group : standins) {
                auto const members = live_members(group);
                running.insert(running.end(), members.begin(), members.end());
            }
            return running;
        };
        if (!eventually([&] { return left().empty(); }, std::chrono::seconds(60))) {
            std::string still;
            for (pid_t const pid : left())
                still += " " + std::to_string(pid);
            ADD_FAILURE() << "processes of the stand-ins still run:" << still;
        }
        EXPECT_TRUE(vaxo->running()) << vaxo->stderr_text();
    }

}
}
