// A permission request that the program leaves to the web view, from the real program's main
// window: the user is asked in a box of the program's own, and the answer reaches the page. Enter
// refuses; allowing takes the user's choice of the other button.

#include "shell_windows.h"

#include <algorithm>

namespace vaxo::testing {
namespace {

    TEST_F(ShellWindows, ALocationRequestOfTheConfiguredOriginIsPutToTheUser)
    {
        struct Case {
            char const* name;
            std::vector<std::string> keys; // pressed in the box; none: the box is closed
            bool denied;
        };
        Case const cases[] = {
            { "closed", {}, true },
            { "refused with Return, the default button", { "Return" }, true },
            { "allowed with the other button", { "Tab", "Return" }, false },
            { "refused with Escape", { "Escape" }, true },
        };
        auto vaxo = session.launch_vaxo();
        auto const main = wait_window(*vaxo, "Vaxo");
        ASSERT_TRUE(main) << vaxo->stderr_text();
        ASSERT_TRUE(wait_loaded("main", "/"));
        int number = 0;
        for (Case const& c : cases) {
            SCOPED_TRACE(c.name);
            std::string const id = std::to_string(++number);
            // No position comes here; a page time-out settles an allowed request all the same.
            run_step("main",
                "navigator.geolocation.getCurrentPosition(function () { vaxoReport({ event: 'where', id: '" + id
                    + "', code: 0 }); }, function (e) { vaxoReport({ event: 'where', id: '" + id
                    + "', code: e.code }); }, { timeout: 2000 });");
            std::optional<WindowId> prompt;
            ASSERT_TRUE(TestSession::wait_until([&] {
                for (WindowId const window : x11->windows_of(vaxo->pid(), "Vaxo")) {
                    auto const state = x11->state(window);
                    if (window != *main && state && state->viewable)
                        prompt = window;
                }
                return prompt.has_value();
            })) << "no prompt";
            if (!c.keys.empty()) {
                ASSERT_TRUE(session.answer_window(std::to_string(*prompt), c.keys));
            } else {
                x11->request_close(*prompt);
            }
            auto const answered = session.wait_for_report([&](nlohmann::json const& report) {
                return report.value("event", "") == "where" && report.value("id", "") == id;
            });
            ASSERT_TRUE(answered) << "the page's request was never answered";
            // 1 is the refusal of the permission; an allowed request ends in another code or a place.
            EXPECT_EQ(answered->value("code", -1) == 1, c.denied) << answered->dump();
            EXPECT_TRUE(TestSession::wait_until([&] {
                auto const state = x11->state(*prompt);
                return !state || !state->viewable;
            }));
        }
        EXPECT_TRUE(vaxo->running());
    }

}
}
