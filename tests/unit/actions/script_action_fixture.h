#pragma once

#include "action_state.h"
#include "action_test_support.h"
#include "actions/action.h"
#include "actions/action_threads.h"
#include "actions/powershell.h"
#include "fake_platform.h"
#include "file_text.h"
#include "powershell_standin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace vaxo::actions {

using Action = ActionStep (*)(ActionContext&, ActionRequest const&);

// One request with what the stand-in answers, the run it must have received and the page's reply.
struct WholeRunCase {
    char const* name;
    Action action;
    Json request;
    std::string_view script;
    Json env;
    std::string out;
    std::string reply;
};

// One request, the stand-in's two outputs, and the page's reply.
struct ReplyCase {
    char const* name;
    Action action;
    char const* request;
    std::string out;
    std::string err;
    std::string reply;
};

// Fake windows whose orb remembers when it was hidden and shown.
class OrbWindows : public testing::FakeWindows {
public:
    using Clock = std::chrono::steady_clock;
    struct Change {
        bool visible;
        Clock::time_point at;
    };

    Status window_hide(std::string_view label) override
    {
        changes.push_back({ false, Clock::now() });
        return FakeWindows::window_hide(label);
    }
    Status window_show(std::string_view label) override
    {
        changes.push_back({ true, Clock::now() });
        return FakeWindows::window_show(label);
    }

    std::vector<Change> changes;
};

// The port's parts that the script actions reach, the windows with an orb that remembers.
struct OrbPlatform {
    OrbWindows windows;
    testing::FakeApplication application;
    testing::FakeOpener opener;
    testing::FakeFolders folders;
};

// The stand-in powershell.exe in its "record" mode: every run it receives is kept as one JSON line
// with its decoded script and its VAXO_ variables, and it answers with the output the test sets.
class ScriptActionTest : public ::testing::Test, protected testing::ActionState {
protected:
    ScriptActionTest()
    {
        standin.mode("record");
        standin.set("STANDIN_RECORD", record_file().string());
        platform::WindowSettings orb;
        orb.label = "orb";
        (void)fake.windows.create_webview_window(orb);
    }

    ~ScriptActionTest() override { threads.wait_until_idle(); }

    std::filesystem::path record_file() const { return standin.root() / "record.jsonl"; }

    void answer(std::string const& out, std::string const& err = {})
    {
        standin.set("STANDIN_STDOUT", out);
        standin.set("STANDIN_STDERR", err);
    }

    // Every run the stand-in received, oldest first.
    std::vector<Json> runs() const
    {
        std::vector<Json> found;
        std::istringstream lines(testing::read_file(record_file()));
        for (std::string line; std::getline(lines, line);)
            found.push_back(*parse_json(line));
        return found;
    }

    ActionContext context()
    {
        return ActionState::context({ fake.windows, fake.application, fake.opener, fake.folders });
    }

    // Runs the case's action (a dialog is answered "Allow") and checks that the stand-in received
    // the script behind the prefix and exactly the case's variables.
    void expect_whole_run(WholeRunCase const& c)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(record_file());
        answer(c.out);
        fake.application.answer_dialog(true);
        auto context = this->context();
        EXPECT_EQ(print_json(action_result(carried_out(context, c.action(context, c.request)))), c.reply);
        auto const received = runs();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0]["script"], std::string(SCRIPT_PREFIX) + std::string(c.script));
        EXPECT_EQ(received[0]["env"], c.env);
    }

    void expect_reply(ReplyCase const& c)
    {
        SCOPED_TRACE(c.name);
        answer(c.out, c.err);
        fake.application.answer_dialog(true);
        auto context = this->context();
        EXPECT_EQ(print_json(action_result(carried_out(context, c.action(context, *parse_json(c.request))))), c.reply);
    }

    testing::StandinPowerShell standin;
    OrbPlatform fake;
};

}
