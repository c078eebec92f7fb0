// The tray menu of the real program, chosen the way a user does: a click with either button on its
// icon in a real tray host (trayer), then a click on the item. The consent switch, showing and hiding the
// orb, opening the main window again, and quitting while a speech listener or an action's PowerShell
// runs.

#include "file_text.h"
#include "shell_windows.h"

namespace vaxo::testing {
namespace {

    // The menu's items, top to bottom.
    enum class TrayItem { open, orb, pc, quit };
    constexpr int TRAY_ITEM_COUNT = 4;

    // X's numbers for the mouse buttons.
    constexpr int LEFT_BUTTON = 1;
    constexpr int RIGHT_BUTTON = 3;

    // A step for the orb's page: asks for an action that does not exist and reports the reply.
    std::string ask_for_an_action(std::string const& id)
    {
        return R"JS(window.__pcDone = function (id, result) { vaxoReport({ event: "pcDone", id: id, result: result }); };
        document.title = "vaxo-orb:x:pc:" + JSON.stringify({ a: "nope", id: ")JS"
            + id + R"JS(" });)JS";
    }

    class TrayIcon : public ShellWindows {
    protected:
        void SetUp() override
        {
            ShellWindows::SetUp();
            if (HasFatalFailure())
                return;
            start_tray_host();
        }

        bool click(int x, int y, int button)
        {
            auto xdotool = session.launch("/usr/bin/xdotool",
                { "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", std::to_string(button) });
            return xdotool->wait_for_exit() == 0;
        }

        std::optional<WindowState> icon_state(Process& vaxo)
        {
            auto const icon = x11->find_embedded_window(vaxo.pid());
            auto const state = icon ? x11->state(*icon) : std::nullopt;
            if (state && state->viewable && state->width > 0 && state->height > 0)
                return state;
            return std::nullopt;
        }

        // Opens the menu with a click on the icon and chooses the item with a left click.
        void choose(Process& vaxo, TrayItem item, int button = RIGHT_BUTTON)
        {
            ASSERT_TRUE(TestSession::wait_until([&] { return icon_state(vaxo).has_value(); }))
                << "no icon in the tray\n"
                << vaxo.stderr_text();
            std::optional<WindowId> menu;
            auto const find_menu = [&] {
                menu = x11->find_popup_menu(vaxo.pid());
                return menu.has_value();
            };
            // A click that reaches the icon before the program is ready for it is lost: try again.
            for (int attempt = 0; attempt < 4 && !menu; ++attempt) {
                auto const icon = icon_state(vaxo);
                ASSERT_TRUE(icon);
                ASSERT_TRUE(click(icon->x + icon->width / 2, icon->y + icon->height / 2, button));
                TestSession::wait_until(find_menu, 45s);
            }
            ASSERT_TRUE(menu) << "the tray menu did not open";
            auto const shown = x11->state(*menu);
            ASSERT_TRUE(shown);
            int const row = static_cast<int>(item);
            ASSERT_TRUE(click(shown->x + shown->width / 2,
                shown->y + shown->height * (2 * row + 1) / (2 * TRAY_ITEM_COUNT), LEFT_BUTTON));
            ASSERT_TRUE(TestSession::wait_until([&] { return !x11->find_popup_menu(vaxo.pid()); }))
                << "the menu stayed open";
        }
    };

    TEST_F(TrayIcon, TheConsentItemSwitchesConsentOnThenOff)
    {
        auto vaxo = session.launch_vaxo();
        auto const file = session.app_data_folder() / "pc-allowed.txt";
        ASSERT_TRUE(wait_loaded("orb", "/app.html")) << vaxo->stderr_text();

        choose(*vaxo, TrayItem::pc);
        ASSERT_TRUE(TestSession::wait_until([&] { return read_file(file) == "yes"; })) << read_file(file);
        // Consent is on for the running program too: an action goes ahead without asking.
        run_step("orb", ask_for_an_action("while-on"));
        auto const answered = session.wait_for_report([](nlohmann::json const& report) {
            return report.value("event", "") == "pcDone" && report.value("id", "") == "while-on";
        });
        ASSERT_TRUE(answered) << vaxo->stderr_text();
        EXPECT_EQ((*answered)["result"], nlohmann::json::parse(R"({"error":"unknown action nope","ok":false})"));

        choose(*vaxo, TrayItem::pc);
        ASSERT_TRUE(TestSession::wait_until([&] { return read_file(file) == "no"; })) << read_file(file);
        // Off again: the next action asks first.
        run_step("orb", ask_for_an_action("while-off"));
        EXPECT_TRUE(wait_window(*vaxo, "Let Vaxo use this PC?")) << "no consent question";
    }

    TEST_F(TrayIcon, EitherButtonOpensTheMenu)
    {
        struct Case {
            char const* name;
            int button;
            char const* consent_after; // choosing "Let Vaxo use this PC" switches it each time
        };
        Case const cases[] = {
            { "right button", RIGHT_BUTTON, "yes" },
            { "left button", LEFT_BUTTON, "no" },
            { "left button again", LEFT_BUTTON, "yes" },
        };
        auto vaxo = session.launch_vaxo();
        auto const file = session.app_data_folder() / "pc-allowed.txt";
        ASSERT_TRUE(wait_loaded("orb", "/app.html")) << vaxo->stderr_text();
        for (Case const& c : cases) {
            SCOPED_TRACE(c.name);
            choose(*vaxo, TrayItem::pc, c.button);
            ASSERT_TRUE(TestSession::wait_until([&] { return read_file(file) == c.consent_after; })) << read_file(file);
        }
        EXPECT_TRUE(vaxo->running());
    }

    TEST_F(TrayIcon, TheOrbItemHidesTheOrbThenShowsItSmallAtItsSavedPlace)
    {
        auto vaxo = session.launch_vaxo();
        auto const orb = wait_window(*vaxo, "Vaxo orb");
        ASSERT_TRUE(orb) << vaxo->stderr_text();
        ASSERT_TRUE(wait_geometry(*orb, 940, 4, 40, 40)) << describe(*orb);
        ASSERT_TRUE(wait_loaded("orb", "/app.html"));
        x11->move(*orb, 300, 500);
        ASSERT_TRUE(TestSession::wait_until([&] { return read_file(position_file()) == "320,500"; }))
            << "saved: " << read_file(position_file());
        run_step("orb", R"JS(document.title = "vaxo-orb:x:big";)JS");
        ASSERT_TRUE(TestSession::wait_until([&] {
            auto const state = x11->state(*orb);
            return state && state->viewable && state->width == 380;
        })) << describe(*orb);

        choose(*vaxo, TrayItem::orb);
        ASSERT_TRUE(wait_viewable(*orb, false)) << describe(*orb);
        choose(*vaxo, TrayItem::orb);
        EXPECT_TRUE(wait_geometry(*orb, 300, 500, 40, 40)) << describe(*orb);
        EXPECT_NE(x11->focused_top_level(), orb) << "the orb took the focus";
        EXPECT_TRUE(vaxo->running());
    }

    TEST_F(TrayIcon, OpenBringsTheClosedMainWindowBackAndTheOrbItemLeavesAClosedOrbAlone)
    {
        auto vaxo = session.launch_vaxo();
        auto const main = wait_window(*vaxo, "Vaxo");
        auto const orb = wait_window(*vaxo, "Vaxo orb");
        ASSERT_TRUE(main && orb) << vaxo->stderr_text();
        ASSERT_TRUE(wait_loaded("main", "/"));
        ASSERT_TRUE(wait_viewable(*main, true));

        x11->request_close(*main);
        ASSERT_TRUE(wait_viewable(*main, false)) << describe(*main);
        choose(*vaxo, TrayItem::open);
        EXPECT_TRUE(wait_viewable(*main, true)) << describe(*main);
        EXPECT_EQ(x11->find_window(vaxo->pid(), "Vaxo"), main) << "the same window comes back";
        EXPECT_TRUE(TestSession::wait_until([&] { return x11->focused_top_level() == main; }));

        // A closed orb is not made again. The menu runs one choice after the other, so once the second
        // has been handled, the first would have shown the orb.
        x11->request_close(*orb);
        ASSERT_TRUE(TestSession::wait_until([&] {
            auto const state = x11->state(*orb);
            return !state || !state->viewable;
        })) << describe(*orb);
        choose(*vaxo, TrayItem::orb);
        x11->request_close(*main);
        ASSERT_TRUE(wait_viewable(*main, false)) << describe(*main);
        choose(*vaxo, TrayItem::open);
        ASSERT_TRUE(wait_viewable(*main, true)) << describe(*main);
        auto const again = x11->find_window(vaxo->pid(), "Vaxo orb");
        auto const state = again ? x11->state(*again) : std::nullopt;
        EXPECT_FALSE(state && state->viewable) << "the orb is back: " << describe(*again);
        EXPECT_TRUE(vaxo->running());
    }

    TEST_F(TrayIcon, QuitStopsTheListenersProcessGroupAndEndsWithStatusZero)
    {
        // The listener runs through powershell.exe: here the stand-in, which starts a grandchild in its
        // own process group and then sleeps for an hour, so only stopping the group ends both.
        auto const pid_file = hanging_powershell();

        auto vaxo = session.launch_vaxo();
        ASSERT_TRUE(wait_loaded("orb", "/app.html")) << vaxo->stderr_text();
        run_step("orb", R"JS(document.title = 'vaxo-orb:x:listen:["hey vaxo"]';)JS");
        pid_t listener = 0;
        pid_t grandchild = 0;
        ASSERT_TRUE(read_pids(pid_file, listener, grandchild)) << "the listener did not start\n" << vaxo->stderr_text();
        // When the program fails to stop them, they must not outlive the test.
        StopGroupAtEnd const stop_when_failed { listener, true };
        ASSERT_FALSE(process_gone(listener));
        ASSERT_FALSE(process_gone(grandchild));

        choose(*vaxo, TrayItem::quit);
        auto const status = vaxo->wait_for_exit();
        ASSERT_TRUE(status) << "still running after Quit Vaxo";
        EXPECT_EQ(*status, 0) << vaxo->stderr_text();
        EXPECT_TRUE(TestSession::wait_until([&] { return process_gone(listener) && process_gone(grandchild); }, 30s))
            << "the listener's processes outlived the program";
    }

    TEST_F(TrayIcon, QuitLeavesThePowerShellOfARunningActionAlone)
    {
        auto const pid_file = hanging_powershell();
        write_file(session.app_data_folder() / "pc-allowed.txt", "yes");

        auto vaxo = session.launch_vaxo();
        ASSERT_TRUE(wait_loaded("orb", "/app.html")) << vaxo->stderr_text();
        run_step("orb", R"JS(document.title = "vaxo-orb:x:pc:" + JSON.stringify({ a: "info", id: "info" });)JS");
        pid_t powershell = 0;
        pid_t grandchild = 0;
        ASSERT_TRUE(read_pids(pid_file, powershell, grandchild)) << "the action did not start PowerShell\n"
                                                                 << vaxo->stderr_text();
        StopGroupAtEnd const stop { powershell, false };

        choose(*vaxo, TrayItem::quit);
        auto const status = vaxo->wait_for_exit();
        ASSERT_TRUE(status) << "still running after Quit Vaxo";
        EXPECT_EQ(*status, 0) << vaxo->stderr_text();
        EXPECT_FALSE(process_gone(powershell));
        EXPECT_FALSE(process_gone(grandchild));
    }

}
}
