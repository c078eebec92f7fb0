#pragma once

// The real program with a stand-in powershell.exe that acts out on the display what the input
// scripts would do on Windows (focusing a window by its title, pressing Enter, typing a line end)
// and records every run; consent is on. The orb's page asks for actions with send(request) and
// reports each reply (tests/support/pages/pc.js); the shared report script's vaxoWhenServed(path)
// waits for the test's go-ahead.
#include "file_text.h"
#include "pc_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace vaxo::testing {

inline constexpr char const* QUESTION_TITLE = "Vaxo wants to run a command";

class InputUnderQuestion : public PcPageTest {
protected:
    InputUnderQuestion()
    {
        use_powershell_standin();
        session.set_env("STANDIN_MODE", "act");
        session.set_env("STANDIN_RECORD", record_file().string());
        session.set_env("STANDIN_QUESTION", std::string("^") + QUESTION_TITLE + "$");
        give_consent();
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

    // Serves a page that runs `script` and starts the program on a display of the test's own:
    // dialogs are found and answered by their titles, there only the program's own.
    std::unique_ptr<Process> start(std::string const& script) { return PcPageTest::start(script, Display::own); }

    // The visible confirmation's window, or the empty text.
    std::string question_window() { return session.visible_window(std::string("^") + QUESTION_TITLE + "$"); }

    // The confirmation's window once it shows, or the empty text should the program end first.
    std::string wait_for_question(Process& vaxo)
    {
        std::string window;
        TestSession::wait_until([&] { return !(window = question_window()).empty() || !vaxo.running(); });
        return window;
    }
};

}
