#include "action_state.h"
#include "actions/system_actions.h"
#include "powershell_standin.h"
#include "qt/qt_platform.h"
#include "qt/web_window.h"
#include "qt_test_support.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace vaxo::testing {
namespace {

    using platform::qt::QtPlatform;
    using platform::qt::WebWindow;

    // The screenshot action with a real orb: its window operations come from a request thread while
    // the UI thread runs, as they do in the program. The stand-in powershell.exe plays the capture.
    class QtScreenshotTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            standin.mode("record");
            standin.set("STANDIN_RECORD", (standin.root() / "record.jsonl").string());
            standin.set("STANDIN_STDOUT", std::string(100, 'A'));
            platform = std::make_unique<QtPlatform>("com.vaxobusiness.test");
            server.add_html("/orb.html", "<title>orb</title>");
            platform::WindowSettings settings;
            settings.label = "orb";
            settings.url = server.url("/orb.html");
            settings.width = 200;
            settings.height = 200;
            ASSERT_TRUE(platform->create_webview_window(settings).ok());
            orb = find_orb();
            ASSERT_NE(orb, nullptr);
            ASSERT_TRUE(wait_until([this] { return orb->isVisible(); }));
        }

        void TearDown() override { platform.reset(); }

        static WebWindow* find_orb()
        {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<WebWindow*>(widget);
                if (window && window->label() == "orb")
                    return window;
            }
            return nullptr;
        }

        // Runs the capture on a thread of its own while the UI thread goes on; notes whether the orb
        // was seen hidden meanwhile.
        actions::ActionOutcome capture(actions::ScriptRun const& run)
        {
            ActionState state;
            actions::ActionContext context = state.context(platform->parts());
            std::optional<actions::ActionOutcome> outcome;
            std::atomic<bool> done = false;
            std::thread request([&] {
                outcome.emplace(actions::take_screenshot(context, run, state.powershell.take_input()));
                done = true;
            });
            seen_hidden = false;
            EXPECT_TRUE(wait_until([&] {
                seen_hidden = seen_hidden || !orb->isVisible();
                return done.load();
            }));
            request.join();
            return std::move(*outcome);
        }

        // The engine outlives the test: it stays in the process's HOME, which main removes after it.
        StandinPowerShell standin { StandinPowerShell::Home::process };
        PageServer server;
        std::unique_ptr<QtPlatform> platform;
        WebWindow* orb = nullptr;
        bool seen_hidden = false;
    };

    TEST_F(QtScreenshotTest, AVisibleOrbIsHiddenForTheCaptureAndShownAgain)
    {
        auto const outcome = capture(actions::screenshot_run());
        ASSERT_TRUE(outcome) << outcome.message();
        EXPECT_EQ(outcome->at("image"), "data:image/jpeg;base64," + std::string(100, 'A'));
        EXPECT_TRUE(seen_hidden);
        EXPECT_TRUE(orb->isVisible());
    }

    TEST_F(QtScreenshotTest, AVisibleOrbComesBackAfterAFailureAndATimeOut)
    {
        standin.set("STANDIN_STDOUT", std::string(99, 'A'));
        EXPECT_FALSE(capture(actions::screenshot_run()));
        EXPECT_TRUE(seen_hidden);
        EXPECT_TRUE(orb->isVisible());

        standin.mode("sleep");
        auto const outcome = capture(actions::ScriptRun { actions::SCREENSHOT_SCRIPT, {}, 1 });
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.message(), "stopped after 1 seconds");
        EXPECT_TRUE(orb->isVisible());
    }

    TEST_F(QtScreenshotTest, AHiddenOrbStaysHidden)
    {
        ASSERT_TRUE(platform->window_hide("orb").ok());
        ASSERT_TRUE(wait_until([this] { return !orb->isVisible(); }));
        EXPECT_TRUE(capture(actions::screenshot_run()));
        EXPECT_FALSE(orb->isVisible());
    }

}
}
