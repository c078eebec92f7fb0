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
        EXPECT_TRUE(first->running()) << first->stderr_text();
        // Neither launch loaded a page again: the second opened no window, the first only showed its own.
        EXPECT_EQ(session.reports().size(), reports_before);

        first->terminate();
        EXPECT_FALSE(first->running());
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
