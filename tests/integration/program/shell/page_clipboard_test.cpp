// The clipboard from the hosted pages of the real program: open to pages of the configured origin in
// both windows, closed to a page of another origin, and open again when the main window comes back.

#include "shell_windows.h"

namespace vaxo::testing {
namespace {

    // Writes `text` to the clipboard, reads it back, reports what happened to each, then runs `then`.
    std::string write_then_read(std::string const& window, std::string const& text, std::string const& then = "")
    {
        return R"JS((async function () {
        var report = { event: "clipboard", window: ")JS"
            + window + R"JS(", focus: document.hasFocus() };
        try { await navigator.clipboard.writeText(")JS"
            + text + R"JS("); report.wrote = "ok"; } catch (error) { report.wrote = String(error); }
        try { report.read = await navigator.clipboard.readText(); } catch (error) { report.read = String(error); }
        await vaxoReport(report);
        )JS" + then
            + R"JS(
    })();)JS";
    }

    class PageClipboard : public ShellWindows {
    protected:
        // The `nth` clipboard report of the window.
        std::optional<nlohmann::json> wait_clipboard(std::string const& window, std::size_t nth = 1)
        {
            std::optional<nlohmann::json> found;
            TestSession::wait_until([&] {
                std::size_t seen = 0;
                for (auto const& report : session.reports()) {
                    if (report.value("event", "") == "clipboard" && report.value("window", "") == window
                        && ++seen == nth) {
                        found = report;
                        return true;
                    }
                }
                return false;
            });
            return found;
        }

        // The report of the page at `href`: refused both ways for want of the permission, not of the focus.
        static void expect_refused(nlohmann::json const& report, std::string const& href)
        {
            EXPECT_EQ(report.value("href", ""), href);
            EXPECT_TRUE(report.value("focus", false)) << report.dump();
            EXPECT_NE(report.value("wrote", ""), "ok") << report.dump();
            EXPECT_EQ(report.value("read", "").rfind("NotAllowedError", 0), 0u) << report.dump();
        }

        // A real click in the middle of the window, which gives it the input focus.
        void click_into(WindowId window)
        {
            auto const state = x11->state(window);
            ASSERT_TRUE(state && state->viewable) << describe(window);
            auto xdotool = session.launch("/usr/bin/xdotool",
                { "mousemove", "--sync", std::to_string(state->x + state->width / 2),
                    std::to_string(state->y + state->height / 2), "click", "1" });
            ASSERT_EQ(xdotool->wait_for_exit(), 0);
            ASSERT_TRUE(TestSession::wait_until([&] { return x11->focused_top_level() == window; }));
        }
    };

    TEST_F(PageClipboard, PagesOfTheConfiguredOriginReadAndWriteItInBothWindows)
    {
        auto vaxo = session.launch_vaxo();
        auto const main = wait_window(*vaxo, "Vaxo");
        auto const orb = wait_window(*vaxo, "Vaxo orb");
        ASSERT_TRUE(main && orb) << vaxo->stderr_text();
        ASSERT_TRUE(wait_loaded("orb", "/app.html"));
        ASSERT_TRUE(wait_loaded("main", "/"));

        struct Case {
            char const* window;
            WindowId id;
            char const* text;
        };
        Case const cases[] = {
            { "orb", *orb, "from the orb \u00e9" },
            { "main", *main, "from the main window" },
        };
        for (Case const& c : cases) {
            SCOPED_TRACE(c.window);
            click_into(c.id);
            run_step(c.window, write_then_read(c.window, c.text));
            auto const report = wait_clipboard(c.window);
            ASSERT_TRUE(report);
            EXPECT_TRUE(report->value("focus", false)) << report->dump();
            EXPECT_EQ(report->value("wrote", ""), "ok") << report->dump();
            EXPECT_EQ(report->value("read", ""), c.text) << report->dump();
        }

        // Any size and content is only text on the clipboard: it comes back as it went, and the program
        // runs on.
        run_step("main", R"JS((async function () {
        var text = "'; \"$(touch /tmp/x)\" `x` \\ \r\n<script>\u{1F600}</script>\u202e".repeat(1000) + "y".repeat(4000000);
        var report = { event: "clipboard", window: "main", focus: document.hasFocus() };
        try { await navigator.clipboard.writeText(text); report.wrote = "ok"; } catch (error) { report.wrote = String(error); }
        try { report.read = (await navigator.clipboard.readText()) === text ? "the same" : "changed"; }
        catch (error) { report.read = String(error); }
        vaxoReport(report);
    })();)JS");
        auto const big = wait_clipboard("main", 2);
        ASSERT_TRUE(big);
        EXPECT_EQ(big->value("wrote", ""), "ok") << big->dump();
        EXPECT_EQ(big->value("read", ""), "the same") << big->dump();
        EXPECT_TRUE(vaxo->running());
    }

    TEST_F(PageClipboard, APageOfAnotherOriginInTheMainWindowCannotReachIt)
    {
        // The same server under another host name is another origin: a sign-in page of another site.
        auto other_origin = session.frontend_url();
        other_origin.replace(other_origin.find("127.0.0.1"), 9, "localhost");
        session.set_page("elsewhere.html",
            "<!doctype html><title>elsewhere</title><script src=\"/report.js\"></script><script>"
                + write_then_read("elsewhere", "from elsewhere", "location.href = \"" + session.frontend_url() + "\";")
                + "</script>");

        auto vaxo = session.launch_vaxo();
        auto const main = wait_window(*vaxo, "Vaxo");
        ASSERT_TRUE(main) << vaxo->stderr_text();
        ASSERT_TRUE(wait_loaded("main", "/"));
        click_into(*main);
        run_step("main", write_then_read("main", "before leaving"));
        auto const before = wait_clipboard("main");
        ASSERT_TRUE(before);
        ASSERT_EQ(before->value("read", ""), "before leaving") << before->dump();

        run_step("main", "setTimeout(function () { location.href = \"" + other_origin + "elsewhere.html\"; }, 0);");
        auto const elsewhere = wait_clipboard("elsewhere");
        ASSERT_TRUE(elsewhere);
        expect_refused(*elsewhere, other_origin + "elsewhere.html");

        // Back on the configured origin the page reaches the clipboard again, which the other page left
        // as it was.
        run_step("main", R"JS((async function () {
        var report = { event: "clipboard", window: "main", focus: document.hasFocus() };
        try { report.read = await navigator.clipboard.readText(); } catch (error) { report.read = String(error); }
        vaxoReport(report);
    })();)JS");
        auto const back = wait_clipboard("main", 2);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->value("read", ""), "before leaving") << back->dump();
    }

    TEST_F(PageClipboard, AFrameOfAnotherOriginInAPageOfTheConfiguredOriginCannotReachIt)
    {
        auto other_origin = session.frontend_url();
        other_origin.replace(other_origin.find("127.0.0.1"), 9, "localhost");
        // The frame tries when it is clicked, so that it has the focus and a user's gesture.
        session.set_page("frame.html",
            "<!doctype html><title>frame</title><script src=\"/report.js\"></script><script>"
            "vaxoReport({ event: 'frame loaded' });"
            "document.addEventListener('click', function () {"
                + write_then_read("frame", "from the frame") + "});</script><body style=\"height: 100vh\"></body>");

        auto vaxo = session.launch_vaxo();
        auto const main = wait_window(*vaxo, "Vaxo");
        ASSERT_TRUE(main) << vaxo->stderr_text();
        ASSERT_TRUE(wait_loaded("main", "/"));
        run_step("main",
            "var frame = document.createElement('iframe'); frame.src = '" + other_origin
                + "frame.html'; frame.style = 'position: fixed; left: 0; top: 0; width: 100%; height: 100%; border: 0';"
                  "document.body.appendChild(frame);");
        ASSERT_TRUE(session.wait_for_report(
            [](nlohmann::json const& report) { return report.value("event", "") == "frame loaded"; }));
        click_into(*main);
        auto const report = wait_clipboard("frame");
        ASSERT_TRUE(report);
        expect_refused(*report, other_origin + "frame.html");
    }

}
}
