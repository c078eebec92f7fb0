#pragma once

// The fixture of the tests that run the real program on an X display of the test's own, against
// the local HTTPS page: the pages of both windows run the steps the test hands them.

#include "file_text.h"
#include "powershell_standin.h"
#include "test_session.h"
#include "x11_windows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace vaxo::testing {

// Pages that run the steps a test hands them: each window's page fetches "/<window>-step-N.js"
// in turn and runs it. The counter lives in the tab's session storage so that a reload or a
// navigation goes on with the next step instead of repeating old ones.
inline constexpr char const* RUNNER_SCRIPT = R"JS(
(function () {
    var window_name = location.search.indexOf("orb=desktop") >= 0 ? "orb" : "main";
    var key = "vaxo-test-step-" + window_name;
    function poll() {
        var next = Number(sessionStorage.getItem(key) || "1");
        fetch("/" + window_name + "-step-" + next + ".js", { cache: "no-store" }).then(function (response) {
            if (!response.ok)
                return setTimeout(poll, 50);
            return response.text().then(function (code) {
                sessionStorage.setItem(key, String(next + 1));
                var report = { event: "step", window: window_name, step: next };
                try {
                    (0, eval)(code);
                } catch (error) {
                    report.error = String(error);
                }
                vaxoReport(report);
                setTimeout(poll, 0);
            });
        }, function () { setTimeout(poll, 50); });
    }
    vaxoReport({ event: "loaded", window: window_name, desktop: window.__VAXO_DESKTOP__ === true });
    poll();
})();
)JS";

inline constexpr char const* RUNNER_PAGE = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>Vaxo test page</title>
<script src="/report.js"></script></head>
<body><script src="/runner.js"></script></body></html>
)HTML";

class ShellWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_display();
        // The engine's sandbox cannot run as root, and there is no GPU under Xvfb.
        session.set_env("QTWEBENGINE_DISABLE_SANDBOX", "1");
        session.set_env("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        session.set_page("runner.js", RUNNER_SCRIPT);
        session.set_page("index.html", RUNNER_PAGE);
        session.set_page("app.html", RUNNER_PAGE);
        session.start_page_server();
    }

    // A display of the test's own, so that no other test's windows take the focus or get in the way.
    void start_display()
    {
        auto const display = session.use_own_display();
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        x11 = std::make_unique<X11Display>(display);
        ASSERT_TRUE(x11->is_open());
    }

    // Hands the page in `window` ("orb" or "main") its next step and waits until it has run it.
    void run_step(std::string const& window, std::string const& code)
    {
        int const step = ++m_steps[window];
        auto const name = window + "-step-" + std::to_string(step) + ".js";
        // Written whole under another name first, so the page never fetches half a step.
        auto const pages = session.root() / "pages";
        write_file(pages / ("." + name), code);
        std::filesystem::rename(pages / ("." + name), pages / name);
        auto const done = session.wait_for_report([&](nlohmann::json const& report) {
            return report.value("event", "") == "step" && report.value("window", "") == window
                && report.value("step", 0) == step;
        });
        ASSERT_TRUE(done) << window << " did not run step " << step;
        EXPECT_FALSE(done->contains("error")) << done->dump();
    }

    std::optional<nlohmann::json> wait_loaded(std::string const& window, std::string const& page)
    {
        return session.wait_for_report([&](nlohmann::json const& report) {
            return report.value("event", "") == "loaded" && report.value("window", "") == window
                && report.value("page", "") == page;
        });
    }

    std::optional<WindowId> wait_window(Process& vaxo, std::string const& title)
    {
        std::optional<WindowId> found;
        TestSession::wait_until([&] {
            found = x11->find_window(vaxo.pid(), title);
            return found.has_value();
        });
        return found;
    }

    // Waits until the window is viewable with exactly this place and size.
    bool wait_geometry(WindowId window, int x, int y, int width, int height)
    {
        return TestSession::wait_until([&] {
            auto const state = x11->state(window);
            return state && state->viewable && state->x == x && state->y == y && state->width == width
                && state->height == height;
        });
    }

    std::string describe(WindowId window)
    {
        auto const state = x11->state(window);
        if (!state)
            return "gone";
        return std::to_string(state->width) + "x" + std::to_string(state->height) + " at " + std::to_string(state->x)
            + "," + std::to_string(state->y) + (state->viewable ? "" : " (not viewable)");
    }

    bool wait_viewable(WindowId window, bool viewable)
    {
        return TestSession::wait_until([&] {
            auto const state = x11->state(window);
            return state && state->viewable == viewable;
        });
    }

    // Puts a recorder in the place of xdg-open, through which the program opens links, files and
    // folders; the file it returns gets one line per call, its arguments.
    std::filesystem::path record_opened_links()
    {
        auto const bin = session.root() / "bin";
        auto const opened = session.root() / "opened.txt";
        write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + opened.string() + "'\n");
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        session.prepend_path(bin);
        session.unset_env("BROWSER");
        session.unset_env("DEFAULT_BROWSER");
        return opened;
    }

    std::filesystem::path position_file() const { return session.app_data_folder() / "orb-position.txt"; }

    // A tray host (trayer) on the test's display, as a desktop with a tray has: a panel at the top
    // right, away from the orb's place at the top centre. Without one, closing the main window ends
    // the program.
    void start_tray_host()
    {
        tray_host = session.launch("/usr/bin/trayer",
            { "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24", "--SetDockType",
                "true" });
        ASSERT_TRUE(TestSession::wait_until([&] { return x11->tray_host_ready() || !tray_host->running(); })
            && tray_host->running())
            << tray_host->stderr_text();
    }

    // Puts the stand-in powershell.exe first on PATH, playing a script that starts a grandchild in
    // its own process group and then sleeps for an hour, so only stopping the group ends both. They
    // write their ids to the file returned.
    std::filesystem::path hanging_powershell()
    {
        auto const bin = session.root() / "bin";
        auto const pid_file = session.root() / "powershell-pids.txt";
        std::filesystem::create_directories(bin);
        std::filesystem::copy_file(VAXO_POWERSHELL_STANDIN, bin / "powershell.exe");
        session.prepend_path(bin);
        session.set_env("STANDIN_MODE", "hang");
        session.set_env("STANDIN_PID_FILE", pid_file.string());
        return pid_file;
    }

    static bool read_pids(std::filesystem::path const& file, pid_t& own, pid_t& grandchild)
    {
        return TestSession::wait_until([&] {
            std::ifstream in(file);
            return static_cast<bool>(in >> own >> grandchild);
        });
    }

    // Kills a stand-in's process group at the end of the test (only when the test failed, if so
    // asked), so that it never outlives the test. Only while its leader, held by a process handle
    // from the start, still runs: once it has ended, its id may belong to another process by then,
    // and the group of that number to another test.
    class StopGroupAtEnd {
    public:
        StopGroupAtEnd(pid_t group, bool only_when_failed)
            : m_group(group)
            , m_leader(group > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, group, 0)) : -1)
            , m_only_when_failed(only_when_failed)
        {
        }
        ~StopGroupAtEnd()
        {
            if (m_leader < 0)
                return;
            if ((!m_only_when_failed || ::testing::Test::HasFailure()) && leader_runs())
                ::kill(-m_group, SIGKILL);
            ::close(m_leader);
        }
        StopGroupAtEnd(StopGroupAtEnd const&) = delete;
        StopGroupAtEnd& operator=(StopGroupAtEnd const&) = delete;

    private:
        // Through the system call: this C library's <sys/pidfd.h> does not declare it for C++.
        bool leader_runs() const { return ::syscall(SYS_pidfd_send_signal, m_leader, 0, nullptr, 0) == 0; }

        pid_t m_group;
        int m_leader;
        bool m_only_when_failed;
    };

    TestSession session;
    std::unique_ptr<X11Display> x11;
    std::unique_ptr<Process> tray_host;

private:
    std::map<std::string, int> m_steps;
};

}
