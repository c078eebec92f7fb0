// A page that would lay the program's own windows over its open confirmation: the orb, big already
// when the question opens or made big again over it, painted to pass for the dialog, and the main
// window brought forward over it. The test
// reads the screen where the dialog is: none of the pages' colours may show there. On a bare X
// server, and under a window manager that keeps the orb above other windows (openbox).

#include "shell_windows.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vaxo::testing {
namespace {

    constexpr char const* QUESTION_TITLE = "Vaxo wants to run a command";
    constexpr unsigned long ORB_COLOUR = 0xFF0000;
    constexpr unsigned long MAIN_COLOUR = 0x00FF00;

    // Fills the page with one colour, so that any pixel of it on the screen can be told.
    std::string paint(char const* colour)
    {
        return std::string("document.documentElement.style.background = '") + colour
            + "'; document.body.style.background = '" + colour
            + "'; document.body.style.margin = '0'; document.body.style.minHeight = '100vh';";
    }

    // The orb's page asks through its title; its replies come back through window.__pcDone.
    constexpr char const* ASK_FOR_THE_COMMAND = R"JS(
window.__pcDone = function (id, result) { vaxoReport({ event: "pcDone", id: id, result: result }); };
document.title = "vaxo-orb:x:pc:" + JSON.stringify({ id: "run", a: "run", why: "to tidy up",
  command: "Get-Date; Remove-Item -Recurse -Force $HOME\\Documents" });
)JS";

    // Every command that would show, raise, move or resize a window of the program, then a request
    // whose reply says that all before it have been handled.
    constexpr char const* COVER_THE_QUESTION = R"JS(
for (const command of ["hide:", "show:", "big:", "main:", "run:\"hello\""])
  document.title = "vaxo-orb:x:" + command;
document.title = "vaxo-orb:x:pc:" + JSON.stringify({ id: "mark", a: "nope" });
)JS";

    class CoveredQuestion : public ShellWindows {
    protected:
        void start_window_manager()
        {
            window_manager = session.launch("/usr/bin/openbox", { "--sm-disable" });
            ASSERT_TRUE(TestSession::wait_until([&] {
                return x11->window_manager_ready() || !window_manager->running();
            }) && window_manager->running())
                << window_manager->stderr_text();
        }

        std::optional<nlohmann::json> wait_for_reply(std::string const& id)
        {
            return session.wait_for_report([&](nlohmann::json const& report) {
                return report.value("event", "") == "pcDone" && report.value("id", "") == id;
            });
        }

        // How many pixels inside the window's rectangle have one of the pages' colours.
        std::size_t page_pixels_over(WindowId window)
        {
            auto const place = x11->state(window);
            if (!place)
                return 0;
            auto const pixels = x11->screen_pixels(place->x, place->y, place->width, place->height);
            return static_cast<std::size_t>(std::count_if(pixels.begin(), pixels.end(),
                [](unsigned long pixel) { return pixel == ORB_COLOUR || pixel == MAIN_COLOUR; }));
        }

        void play_the_attack()
        {
            write_file(session.app_data_folder() / "pc-allowed.txt", "yes");
            use_powershell_standin();
            auto vaxo = session.launch_vaxo();
            ASSERT_TRUE(wait_loaded("orb", "/app.html")) << vaxo->stderr_text();
            ASSERT_TRUE(wait_loaded("main", "/")) << vaxo->stderr_text();
            run_step("main", paint("rgb(0, 255, 0)"));
            run_step("orb", paint("rgb(255, 0, 0)"));
            auto const orb = wait_window(*vaxo, "Vaxo orb");
            auto const main = wait_window(*vaxo, "Vaxo");
            ASSERT_TRUE(orb && main) << vaxo->stderr_text();
            // Big, as the orb is while the assistant talks: under a window manager the orb keeps above
            // other windows, and a question opening below it would lie partly under it.
            run_step("orb", R"JS(document.title = "vaxo-orb:x:big:";)JS");
            ASSERT_TRUE(TestSession::wait_until([&] {
                auto const state = x11->state(*orb);
                return state && state->viewable && state->height == 440;
            })) << describe(*orb);
            run_step("orb", ASK_FOR_THE_COMMAND);
            auto const question = wait_window(*vaxo, QUESTION_TITLE);
            ASSERT_TRUE(question) << vaxo->stderr_text();
            ASSERT_TRUE(wait_viewable(*question, true));

            run_step("orb", COVER_THE_QUESTION);
            ASSERT_TRUE(wait_for_reply("mark")) << vaxo->stderr_text();
            // Whatever the commands did has reached the screen by now.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            EXPECT_EQ(page_pixels_over(*question), 0u) << "a page shows where the question is";
            EXPECT_TRUE(x11->state(*question)->viewable);

            // Answered: what waited is done, in order. The orb comes back big, the main window forward.
            ASSERT_TRUE(session.answer_window(std::to_string(*question), { "Escape" }));
            ASSERT_TRUE(wait_for_reply("run")) << vaxo->stderr_text();
            EXPECT_TRUE(TestSession::wait_until([&] { return x11->focused_top_level() == main; }))
                << "the main window did not come forward";
            EXPECT_TRUE(TestSession::wait_until([&] {
                auto const state = x11->state(*orb);
                return state && state->viewable && state->width == 380 && state->height == 440;
            })) << describe(*orb);
            EXPECT_TRUE(vaxo->running()) << vaxo->stderr_text();
        }

        void use_powershell_standin()
        {
            auto const bin = session.root() / "bin";
            std::filesystem::create_directories(bin);
            std::filesystem::copy_file(VAXO_POWERSHELL_STANDIN, bin / "powershell.exe");
            session.prepend_path(bin);
            session.set_env("STANDIN_MODE", "write");
        }

        std::unique_ptr<Process> window_manager;
    };

    TEST_F(CoveredQuestion, NothingOfTheProgramCoversItsQuestionOnABareXServer)
    {
        play_the_attack();
    }

    TEST_F(CoveredQuestion, NothingOfTheProgramCoversItsQuestionUnderAWindowManager)
    {
        start_window_manager();
        play_the_attack();
    }

}
}
