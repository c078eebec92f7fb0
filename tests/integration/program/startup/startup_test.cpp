#include "file_text.h"
#include "test_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <unistd.h>

namespace vaxo::testing {
namespace {

    bool main_page_loaded(nlohmann::json const& report)
    {
        return report.value("event", "") == "loaded" && report.value("page", "") == "/";
    }

    constexpr char const* HANDED_OVER = "Vaxo is already running: brought its main window to the front.\n";
    constexpr char const* NOT_ANSWERED
        = "Vaxo seems to be running already, but it did not answer; nothing was started.\n";

    int count_main_page_loads(TestSession const& session)
    {
        int count = 0;
        for (auto const& report : session.reports())
            count += main_page_loaded(report) ? 1 : 0;
        return count;
    }

    TEST(Startup, ASecondLaunchHandsOverAndEndsWhileTheFirstKeepsRunning)
    {
        TestSession session;
        session.start_page_server();
        auto first = session.launch_vaxo({ "--ignored-by-vaxo", "file.txt" });
        auto const loaded = session.wait_for_report(main_page_loaded, first.get());
        ASSERT_TRUE(loaded) << "stderr of vaxo:\n" << first->stderr_text();
        EXPECT_EQ(loaded->value("href", ""), session.frontend_url());
        EXPECT_TRUE(loaded->value("desktop", false));

        // The orb's page too, so that every page the first launch opens has reported before the second.
        ASSERT_TRUE(session.wait_for_report(
            [](auto const& report) {
                return report.value("event", "") == "loaded" && report.value("page", "") == "/app.html";
            },
            first.get()));
        auto const reports_before = session.reports().size();

        auto second = session.launch_vaxo({ "--new-window", "https://example.com/", "--", "-x" });
        auto const status = second->wait_for_exit();
        ASSERT_TRUE(status) << "the second launch did not end";
        EXPECT_EQ(*status, 0) << second->stderr_text();
        EXPECT_EQ(second->stdout_text(), HANDED_OVER);
        EXPECT_TRUE(first->running()) << first->stderr_text();
        // Neither launch loaded a page again: the second opened no window, the first only showed its own.
        EXPECT_EQ(session.reports().size(), reports_before);

        first->terminate();
        EXPECT_FALSE(first->running());
    }

    // Started from a terminal, the program writes nothing of the web engine's own there (its report
    // of the graphics set-up, the pages' console, the browser's log lines), and a later launch one
    // line saying what it did.
    TEST(Startup, TheTerminalShowsOnlyWhatTheUserNeeds)
    {
        TestSession session;
        session.set_page("index.html", R"HTML(<!doctype html>
<meta charset="utf-8">
<title>Vaxo test page</title>
<script src="/report.js"></script>
<script>console.log("page log line"); console.warn("page warning line"); console.error("page error line");</script>
<script>vaxoReportLoaded();</script>)HTML");
        session.start_page_server();
        auto first = session.launch_vaxo();
        ASSERT_TRUE(session.wait_for_report(main_page_loaded, first.get())) << first->stderr_text();
        ASSERT_TRUE(session.wait_for_report(
            [](auto const& report) {
                return report.value("event", "") == "loaded" && report.value("page", "") == "/app.html";
            },
            first.get()));

        auto second = session.launch_vaxo();
        auto const status = second->wait_for_exit();
        ASSERT_TRUE(status) << "the second launch did not end";
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(second->stdout_text(), HANDED_OVER);
        EXPECT_EQ(second->stderr_text(), "");
        EXPECT_EQ(first->stdout_text(), "");
        // What stays is what matters: here, as root, that the engine runs without its sandbox.
        std::string const sandbox_off = "Sandboxing disabled by user.\n";
        EXPECT_EQ(first->stderr_text(), session.environment().count("QTWEBENGINE_DISABLE_SANDBOX") ? sandbox_off : "");
        first->terminate();
    }

    TEST(Startup, ALaunchAfterACrashTakesOverTheLeftLockAndSocket)
    {
        TestSession session;
        session.start_page_server();
        auto crashed = session.launch_vaxo();
        ASSERT_TRUE(session.wait_for_report(main_page_loaded, crashed.get())) << crashed->stderr_text();
        crashed->kill_now(SIGKILL);

        auto next = session.launch_vaxo();
        ASSERT_TRUE(TestSession::wait_until([&] { return count_main_page_loads(session) == 2 || !next->running(); })
            && count_main_page_loads(session) == 2)
            << "the launch after the crash opened no main window:\n"
            << next->stderr_text();
        EXPECT_TRUE(next->running());
    }

    // A running program whose socket never answers: the later launch gives up after its tries and
    // still ends with status 0, opening nothing.
    TEST(Startup, ALaunchThatFindsNoAnswerEndsWithStatusZero)
    {
        TestSession session;
        session.start_page_server();
        // A lock held by a live process (this test) with no socket behind it.
        std::string const process_name = std::filesystem::read_symlink("/proc/self/exe").filename().string();
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        write_file(session.runtime_dir() / "com.vaxobusiness.desktop-sim.lock",
            std::to_string(getpid()) + "\n" + process_name + "\n" + host + "\n");
        auto launch = session.launch_vaxo();
        auto const status = launch->wait_for_exit();
        ASSERT_TRUE(status) << "the launch did not end";
        EXPECT_EQ(*status, 0) << launch->stderr_text();
        EXPECT_EQ(launch->stdout_text(), NOT_ANSWERED);
        EXPECT_EQ(count_main_page_loads(session), 0);
    }

    TEST(Startup, ALaunchWithoutADisplayEndsWith101AndSaysWhy)
    {
        TestSession session;
        session.unset_env("DISPLAY");
        session.unset_env("WAYLAND_DISPLAY");
        session.unset_env("QT_QPA_PLATFORM");
        auto launch = session.launch_vaxo();
        auto const status = launch->wait_for_exit();
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, 101);
        EXPECT_NE(launch->stderr_text().find("Vaxo couldn't start: "), std::string::npos) << launch->stderr_text();
    }

    TEST(Startup, AsRootTheProgramStartsOnlyWithTheEnginesSandboxOffAndOtherwiseSaysWhy)
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root";
        struct Case {
            char const* name;
            char const* disable_sandbox; // null: unset
            char const* chromium_flags; // null: unset
            bool starts;
        };
        Case const cases[] = {
            { "nothing turns the sandbox off", nullptr, nullptr, false },
            { "flags without the switch", nullptr, "--disable-gpu", false },
            { "the switch among the engine's flags", nullptr, "--disable-gpu --no-sandbox", true },
            { "the variable", "1", "--disable-gpu", true },
        };
        for (Case const& c : cases) {
            SCOPED_TRACE(c.name);
            TestSession session;
            session.start_page_server();
            session.unset_env("QTWEBENGINE_DISABLE_SANDBOX");
            session.unset_env("QTWEBENGINE_CHROMIUM_FLAGS");
            if (c.disable_sandbox)
                session.set_env("QTWEBENGINE_DISABLE_SANDBOX", c.disable_sandbox);
            if (c.chromium_flags)
                session.set_env("QTWEBENGINE_CHROMIUM_FLAGS", c.chromium_flags);
            auto vaxo = session.launch_vaxo();
            if (c.starts) {
                EXPECT_TRUE(session.wait_for_report(main_page_loaded, vaxo.get())) << vaxo->stderr_text();
                EXPECT_TRUE(vaxo->running()) << vaxo->stderr_text();
                continue;
            }
            auto const status = vaxo->wait_for_exit();
            ASSERT_TRUE(status) << "still running as root with the sandbox on";
            EXPECT_EQ(*status, 101);
            EXPECT_EQ(vaxo->stderr_text(),
                "Vaxo couldn't start: the web engine's sandbox cannot run as root; start Vaxo as a normal user, or, "
                "on a development machine, turn the sandbox off for this launch with QTWEBENGINE_DISABLE_SANDBOX=1\n");
            EXPECT_EQ(count_main_page_loads(session), 0);
        }
    }

}
}
