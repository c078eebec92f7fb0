// The real program with a powershell.exe that never ends: requests that run it are each stopped at
// their time-out, and nothing of theirs is left running.

#include "actions/powershell_slots.h"
#include "load_pages.h"
#include "powershell_standin.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace vaxo::testing {
namespace {

    constexpr int REQUESTS = 20;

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

    class PowerShellTimeOut : public ProgramUnderLoad { };

    TEST_F(PowerShellTimeOut, TwentyChildrenThatNeverEndAreEachStoppedAndLeaveNothingBehind)
    {
        use_powershell_standin();
        give_consent();
        auto const pids = session.root() / "pids";
        std::filesystem::create_directories(pids);
        session.set_env("STANDIN_MODE", "hang");
        session.set_env("STANDIN_PID_FOLDER", pids.string());
        auto vaxo = start(keys_burst_script(REQUESTS), Display::shared);

        // Twenty seconds each, as many at once as the program runs PowerShell processes; each one's
        // time-out starts when it does.
        auto const limit = static_cast<int>(actions::powershell_process_limit());
        auto const rounds = (REQUESTS + limit - 1) / limit;
        ASSERT_TRUE(all_answered(*vaxo, REQUESTS, std::chrono::seconds(20 * rounds + 120)));
        expect_one_reply_each(replies_by_id(), "k", REQUESTS,
            nlohmann::json::parse(R"({"error":"stopped after 20 seconds","ok":false})"));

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
