// The windows of the real program on a display of their own: where the orb appears and what it
// remembers, the main window's close (a hide with a tray, the end without one), second launches,
// title commands, new-window requests and the hand-over to window.__vaxoRun.

#include "file_text.h"
#include "shell_windows.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vaxo::testing {
namespace {

    TEST_F(ShellWindows, AFirstStartShowsTheOrbSmallAtTheTopCentreWithoutTheFocus)
    {
        auto vaxo = session.launch_vaxo();
        auto const main = wait_window(*vaxo, "Vaxo");
        auto const orb = wait_window(*vaxo, "Vaxo orb");
        ASSERT_TRUE(main && orb) << vaxo->stderr_text();
        EXPECT_TRUE(wait_geometry(*orb, 940, 4, 40, 40)) << describe(*orb);
        ASSERT_TRUE(wait_loaded("orb", "/app.html"));
        ASSERT_TRUE(wait_loaded("main", "/"));
        EXPECT_TRUE(TestSession::wait_until([&] { return x11->focused_top_level() == main; }));
        EXPECT_NE(x11->focused_top_level(), orb);
        // Placing the orb moved it from where it first appeared, and that move is what is saved.
        EXPECT_TRUE(TestSession::wait_until([&] { return read_file(position_file()) == "960,4"; }))
            << read_file(position_file());
    }

    TEST_F(ShellWindows, EveryWindowOfTheProgramShowsItsOwnImage)
    {
        auto vaxo = session.launch_vaxo();
        ASSERT_TRUE(wait_loaded("orb", "/app.html")) << vaxo->stderr_text();
        // With consent off, an action asks first: a dialog of the program's own.
        run_step("orb", R"JS(document.title = "vaxo-orb:x:pc:" + JSON.stringify({ a: "nope", id: "ask" });)JS");
        for (char const* title : { "Vaxo", "Vaxo orb", "Let Vaxo use this PC?" }) {
            SCOPED_TRACE(title);
            auto const window = wait_window(*vaxo, title);
            ASSERT_TRUE(window);
            std::vector<std::pair<int, int>> sizes;
            EXPECT_TRUE(TestSession::wait_until([&] {
                sizes = x11->icon_sizes(*window);
                return std::find(sizes.begin(), sizes.end(), std::pair { 32, 32 }) != sizes.end();
            })) << sizes.size()
                << " images, none of 32 x 32";
        }
    }

    TEST_F(ShellWindows, AMovedOrbIsBackAtItsPlaceAfterARestart)
    {
        auto first = session.launch_vaxo();
        auto const orb = wait_window(*first, "Vaxo orb");
        ASSERT_TRUE(orb) << first->stderr_text();
        ASSERT_TRUE(wait_geometry(*orb, 940, 4, 40, 40)) << describe(*orb);

        x11->move(*orb, 300, 500);
        ASSERT_TRUE(TestSession::wait_until([&] { return read_file(position_file()) == "320,500"; }))
            << "saved: " << read_file(position_file());
        first->terminate();

        auto second = session.launch_vaxo();
        auto const restarted = wait_window(*second, "Vaxo orb");
        ASSERT_TRUE(restarted) << second->stderr_text();
        EXPECT_TRUE(wait_geometry(*restarted, 300, 500, 40, 40)) << describe(*restarted);
    }

    TEST_F(ShellWindows, ClosingTheMainWindowHidesItWhileATrayIsThereAndEndsVaxoOnceThereIsNone)
    {
        start_tray_host();
        auto vaxo = session.launch_vaxo();
        auto const main = wait_window(*vaxo, "Vaxo");
        ASSERT_TRUE(main) << vaxo->stderr_text();
        ASSERT_TRUE(wait_loaded("main", "/"));
        ASSERT_TRUE(wait_viewable(*main, true));

        x11->request_close(*main);
        ASSERT_TRUE(wait_viewable(*main, false)) << describe(*main);
        EXPECT_TRUE(vaxo->running());

        auto later = session.launch_vaxo();
        auto const status = later->wait_for_exit();
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, 0) << later->stderr_text();
        EXPECT_TRUE(wait_viewable(*main, true)) << describe(*main);
        EXPECT_EQ(x11->find_window(vaxo->pid(), "Vaxo"), main) << "the same window comes back";
        // The page was kept while hidden: it did not load again.
        int loads = 0;
        for (auto const& report : session.reports())
            loads += report.value("event", "") == "loaded" && report.value("window", "") == "main" ? 1 : 0;
        EXPECT_EQ(loads, 1);

        // The tray goes away (its panel ended): what counts is the tray at the moment of the close,
        // so the next close ends the program.
        tray_host->terminate();
        ASSERT_TRUE(TestSession::wait_until([&] { return !x11->tray_host_ready(); }));
        x11->request_close(*main);
        auto const ended = vaxo->wait_for_exit();
        ASSERT_TRUE(ended) << "still running with no way back to it";
        EXPECT_EQ(*ended, 0) << vaxo->stderr_text();
    }

    TEST_F(ShellWindows, ClosingTheMainWindowWithoutATrayEndsVaxoAsQuitDoes)
    {
        // A speech listener runs (the stand-in: a grandchild in its own group, then an hour's sleep),
        // as "Quit Vaxo" would stop it.
        auto const pid_file = hanging_powershell();
        auto vaxo = session.launch_vaxo();
        auto const main = wait_window(*vaxo, "Vaxo");
        ASSERT_TRUE(main) << vaxo->stderr_text();
        ASSERT_TRUE(wait_loaded("orb", "/app.html"));
        ASSERT_TRUE(wait_loaded("main", "/"));
        run_step("orb", R"JS(document.title = 'vaxo-orb:x:listen:["hey vaxo"]';)JS");
        pid_t listener = 0;
        pid_t grandchild = 0;
        ASSERT_TRUE(read_pids(pid_file, listener, grandchild)) << "the listener did not start\n" << vaxo->stderr_text();
        StopGroupAtEnd const stop_when_failed { listener, true };

        // What a window manager sends for its close button.
        x11->request_close(*main);
        auto const status = vaxo->wait_for_exit();
        ASSERT_TRUE(status) << "still running with no way back to it";
        EXPECT_EQ(*status, 0) << vaxo->stderr_text();
        EXPECT_TRUE(TestSession::wait_until([&] { return process_gone(listener) && process_gone(grandchild); }, 30s))
            << "the listener's processes outlived the program";
    }

    TEST_F(ShellWindows, ABigTitleMakesTheOrbBigAndOnlyTheAppPageIsObeyed)
    {
        auto vaxo = session.launch_vaxo();
        auto const orb = wait_window(*vaxo, "Vaxo orb");
        ASSERT_TRUE(orb) << vaxo->stderr_text();
        ASSERT_TRUE(wait_loaded("orb", "/app.html"));

        // On another page of the origin (the address changed without a navigation) the title is ignored;
        // back on the app page, the next command is obeyed. Commands run in order, so once the orb has
        // hidden, the ignored one would already have shown.
        run_step("orb", R"JS(history.pushState(null, "", "/elsewhere.html");
        setTimeout(function () { document.title = "vaxo-orb:x:big"; }, 300);)JS");
        run_step("orb", R"JS(setTimeout(function () {
            history.pushState(null, "", "/app.html?orb=desktop");
            setTimeout(function () { document.title = "vaxo-orb:x:hide"; }, 300);
        }, 300);)JS");
        ASSERT_TRUE(wait_viewable(*orb, false)) << describe(*orb);
        auto const state = x11->state(*orb);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->width, 40);
        EXPECT_EQ(state->height, 40);

        run_step("orb", R"JS(document.title = "vaxo-orb:x:show";)JS");
        ASSERT_TRUE(wait_geometry(*orb, 940, 4, 40, 40)) << describe(*orb);
        run_step("orb", R"JS(document.title = "vaxo-orb:x:big";)JS");
        EXPECT_TRUE(wait_geometry(*orb, 770, 4, 380, 440)) << describe(*orb);
    }

    TEST_F(ShellWindows, TheOrbLeavingTheAppPageHidesItUntilTheMainWindowLoadsTheAppPage)
    {
        auto vaxo = session.launch_vaxo();
        auto const orb = wait_window(*vaxo, "Vaxo orb");
        ASSERT_TRUE(orb) << vaxo->stderr_text();
        ASSERT_TRUE(wait_loaded("orb", "/app.html"));
        ASSERT_TRUE(wait_loaded("main", "/"));

        run_step("orb", R"JS(document.title = "vaxo-orb:x:big";)JS");
        ASSERT_TRUE(wait_geometry(*orb, 770, 4, 380, 440)) << describe(*orb);
        // The same port under another host name is another origin.
        auto other_origin = session.frontend_url();
        other_origin.replace(other_origin.find("127.0.0.1"), 9, "localhost");
        run_step("orb", "setTimeout(function () { location.href = \"" + other_origin + "app.html\"; }, 0);");
        ASSERT_TRUE(wait_viewable(*orb, false)) << describe(*orb);

        run_step("main", R"JS(setTimeout(function () { location.href = "/app.html"; }, 0);)JS");
        ASSERT_TRUE(wait_loaded("main", "/app.html"));
        EXPECT_TRUE(wait_geometry(*orb, 940, 4, 40, 40)) << describe(*orb);
        // The orb reloaded its page.
        EXPECT_TRUE(TestSession::wait_until([&] {
            int orb_loads = 0;
            for (auto const& report : session.reports())
                orb_loads += report.value("event", "") == "loaded" && report.value("window", "") == "orb" ? 1 : 0;
            return orb_loads == 2;
        }));
        for (auto const& request : session.requests())
            EXPECT_EQ(request.find("localhost"), std::string::npos) << request;
    }

    TEST_F(ShellWindows, NewWindowsOpenWebLinksInTheDefaultBrowserOnly)
    {
        auto const opened = record_opened_links();

        auto vaxo = session.launch_vaxo();
        ASSERT_TRUE(wait_loaded("orb", "/app.html")) << vaxo->stderr_text();
        ASSERT_TRUE(wait_loaded("main", "/"));
        run_step("orb", R"JS(window.open("mailto:someone@example.com");
        window.open("file:///etc/hostname");
        window.open("https://example.com/from-orb?x=1&y=2");)JS");
        run_step("main", R"JS(window.open("https://example.com/from-main", "_blank", "width=300");)JS");
        ASSERT_TRUE(TestSession::wait_until([&] { return read_file(opened).find("from-main") != std::string::npos; }))
            << read_file(opened);
        EXPECT_EQ(read_file(opened), "https://example.com/from-orb?x=1&y=2\nhttps://example.com/from-main\n");

        int viewable = 0;
        for (WindowId const window : x11->windows_of(vaxo->pid())) {
            auto const state = x11->state(window);
            viewable += state && state->viewable ? 1 : 0;
        }
        EXPECT_EQ(viewable, 2) << "only the main window and the orb are on the screen";
    }

    TEST_F(ShellWindows, RunHandsTheStringToTheMainPageAlsoWhenItIsDefinedLater)
    {
        // The main window is closed on the way; with a tray that only hides it.
        start_tray_host();
        auto vaxo = session.launch_vaxo();
        auto const main = wait_window(*vaxo, "Vaxo");
        ASSERT_TRUE(main) << vaxo->stderr_text();
        ASSERT_TRUE(wait_loaded("orb", "/app.html"));
        ASSERT_TRUE(wait_loaded("main", "/"));
        auto const ran = [&](std::string const& value) {
            return session.wait_for_report([&](nlohmann::json const& report) {
                return report.value("event", "") == "run" && report.value("value", "") == value;
            });
        };

        run_step("main", R"JS(window.__vaxoRun = function (value) { vaxoReport({ event: "run", value: value }); };)JS");
        run_step("orb", R"JS(document.title = 'vaxo-orb:x:run:"at once: \\u0041 \\"q\\" </script>"';)JS");
        EXPECT_TRUE(ran("at once: A \"q\" </script>"));

        // Hidden, and the page no longer has the function: the command shows the window and the
        // script waits for the page to define it again.
        run_step("main", R"JS(delete window.__vaxoRun;)JS");
        x11->request_close(*main);
        ASSERT_TRUE(wait_viewable(*main, false));
        run_step("orb", R"JS(document.title = 'vaxo-orb:x:run:"later"';)JS");
        ASSERT_TRUE(wait_viewable(*main, true));
        run_step("main", R"JS(setTimeout(function () {
            window.__vaxoRun = function (value) { vaxoReport({ event: "run", value: value }); };
        }, 1000);)JS");
        EXPECT_TRUE(ran("later"));

        // Not exactly one string literal: nothing reaches the page.
        run_step("orb", R"JS(document.title = 'vaxo-orb:x:run:"a" "b"';)JS");
        run_step("orb", R"JS(document.title = 'vaxo-orb:x:run:"last"';)JS");
        EXPECT_TRUE(ran("last"));
        int runs = 0;
        for (auto const& report : session.reports())
            runs += report.value("event", "") == "run" ? 1 : 0;
        EXPECT_EQ(runs, 3);
    }

}
}
