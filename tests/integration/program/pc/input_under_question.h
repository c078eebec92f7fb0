#pragma once

// The real program with a stand-in powershell.exe that acts out on the display what the input
// scripts would do on Windows (focusing a window by its title, pressing Enter, typing a line end)
// and records every run; consent is on.
#include "file_text.h"
#include "test_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vaxo::testing {

inline constexpr char const* QUESTION_TITLE = "Vaxo wants to run a command";

// The app page with helpers of its own (send a request; report each reply; `orb`, true in the orb),
// then `script`. The shared report script's vaxoWhenServed(path) waits for the test's go-ahead.
inline std::string orb_page(std::string const& script)
{
    return R"(<!doctype html>
<meta charset="utf-8">
<title>Vaxo test app page</title>
<script src="/report.js"></script>
<script>
function send(request) { document.title = "vaxo-orb:x:pc:" + JSON.stringify(request); }
window.__pcDone = function (id, result) { vaxoReport({ event: "pcDone", id: id, result: result }); };
vaxoReportLoaded();
const orb = new URLSearchParams(location.search).get("orb") === "desktop";
)" + script
        + "\n</script>\n";
}

inline bool is_reply(nlohmann::json const& report)
{
    return report.value("event", "") == "pcDone";
}

class InputUnderQuestion : public ::testing::Test {
protected:
    InputUnderQuestion()
    {
        auto const bin = session.root() / "bin";
        std::filesystem::create_directories(bin);
        std::filesystem::copy_file(VAXO_POWERSHELL_STANDIN, bin / "powershell.exe");
        session.prepend_path(bin);
        session.set_env("STANDIN_MODE", "act");
        session.set_env("STANDIN_RECORD", record_file().string());
        session.set_env("STANDIN_QUESTION", std::string("^") + QUESTION_TITLE + "$");
        write_file(session.app_data_folder() / "pc-allowed.txt", "yes");
    }

    std::filesystem::path record_file() const { return session.root() / "runs.jsonl"; }

    std::vector<nlohmann::json> runs() const
    {
        std::vector<nlohmann::json> found;
        std::istringstream lines(read_file(record_file()));
        for (std::string line; std::getline(lines, line);)
            found.push_back(nlohmann::json::parse(line));
        return found;
    }

    // Serves `page` as the app page and starts the program on a display of the test's own: dialogs
    // are found and answered by their titles, there only the program's own.
    std::unique_ptr<Process> start(std::string const& page)
    {
        session.set_page("app.html", page);
        EXPECT_FALSE(session.use_own_display().empty());
        session.start_page_server();
        return session.launch_vaxo();
    }

    // The visible confirmation's window, or the empty text.
    std::string question_window() { return session.visible_window(std::string("^") + QUESTION_TITLE + "$"); }

    std::map<std::string, std::vector<nlohmann::json>> replies_by_id() const
    {
        std::map<std::string, std::vector<nlohmann::json>> replies;
        for (auto const& report : session.reports()) {
            if (is_reply(report))
                replies[report.value("id", "")].push_back(report["result"]);
        }
        return replies;
    }

    TestSession session;
};

}
