#include "shell/main_window.h"

#include "file_text.h"
#include "shell/state_files.h"
#include "shell/web_view_settings.h"
#include "shell_test_support.h"

#include <optional>

namespace vaxo::shell {

using testing::read_file;
using testing::write_file;

class MainWindow : public testing::ShellTest { };

TEST_F(MainWindow, IsCreatedWithItsSettingsAndBroughtForward)
{
    EXPECT_TRUE(show_main_window(state));
    ASSERT_EQ(platform.windows.created, std::vector<std::string> { "main" });
    auto const& window = platform.windows.window("main");
    auto const& settings = window.settings;
    EXPECT_EQ(settings.title, "Vaxo");
    EXPECT_EQ(settings.url, "https://vaxo.test/");
    EXPECT_EQ(settings.width, 1280);
    EXPECT_EQ(settings.height, 860);
    EXPECT_EQ(settings.min_width, 380);
    EXPECT_EQ(settings.min_height, 600);
    EXPECT_TRUE(settings.center);
    EXPECT_TRUE(settings.decorations);
    EXPECT_FALSE(settings.always_on_top);
    EXPECT_EQ(settings.init_scripts, std::vector<std::string> { std::string(INIT_SCRIPT) });
    EXPECT_EQ(settings.browser_args, BROWSER_ARGS);
    EXPECT_TRUE(settings.hooks.permission_request);
    EXPECT_TRUE(settings.hooks.new_window);
    EXPECT_TRUE(settings.hooks.page_load);
    EXPECT_FALSE(settings.hooks.navigation);
    EXPECT_FALSE(settings.hooks.document_title);
    EXPECT_FALSE(settings.hooks.download_requested);
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.focused);
}

TEST_F(MainWindow, AnExistingWindowIsRestoredShownAndFocusedNotCreatedAgain)
{
    ASSERT_TRUE(show_main_window(state));
    auto& window = platform.windows.window("main");
    window.minimized = true;
    window.visible = false;
    window.focused = false;
    window.scripts.push_back("page state");

    EXPECT_TRUE(show_main_window(state));
    EXPECT_EQ(platform.windows.created.size(), 1u);
    EXPECT_FALSE(window.minimized);
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.focused);
    EXPECT_EQ(window.scripts.size(), 1u);
}

TEST_F(MainWindow, FailedCreationGivesNone)
{
    platform.windows.fail_create.insert("main");
    EXPECT_FALSE(show_main_window(state));
    EXPECT_TRUE(platform.windows.by_label.empty());
}

TEST_F(MainWindow, ASecondLaunchShowsTheHiddenWindow)
{
    ASSERT_TRUE(show_main_window(state));
    bool prevented = false;
    on_window_event(state, "main", platform::CloseRequested { [&] { prevented = true; } });
    EXPECT_TRUE(prevented);
    EXPECT_FALSE(platform.windows.window("main").visible);

    on_second_instance(state, { "vaxo", "--flag" }, "/somewhere");
    EXPECT_TRUE(platform.windows.window("main").visible);
    EXPECT_TRUE(platform.windows.window("main").focused);
    EXPECT_EQ(platform.windows.created.size(), 1u);
}

TEST_F(MainWindow, ClosingItWithoutATrayEndsTheProgramAsQuitDoes)
{
    struct Case {
        char const* name;
        bool tray_host;
        std::optional<int> exit_code;
    };
    Case const cases[] = {
        { "a tray shows the program's entry", true, std::nullopt },
        { "no tray on the desktop", false, 0 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        platform.application.exit_code.reset();
        platform.application.tray_host = c.tray_host;
        ASSERT_TRUE(show_main_window(state));
        bool prevented = false;
        on_window_event(state, "main", platform::CloseRequested { [&] { prevented = true; } });
        EXPECT_TRUE(prevented);
        EXPECT_FALSE(platform.windows.window("main").visible);
        EXPECT_EQ(platform.application.exit_code, c.exit_code);
    }
}

TEST_F(MainWindow, OtherCloseRequestsAreLeftAlone)
{
    ASSERT_TRUE(show_main_window(state));
    add_orb();
    bool prevented = false;
    on_window_event(state, "orb", platform::CloseRequested { [&] { prevented = true; } });
    on_window_event(state, "Main", platform::CloseRequested { [&] { prevented = true; } });
    EXPECT_FALSE(prevented);
    EXPECT_TRUE(platform.windows.window("orb").visible);
    EXPECT_TRUE(platform.windows.window("main").visible);
    // Not even without a tray: only the main window's close can leave the program unreachable.
    platform.application.tray_host = false;
    on_window_event(state, "orb", platform::CloseRequested { [&] { prevented = true; } });
    EXPECT_FALSE(platform.application.exit_code);
}

class OrbMoves : public testing::ShellTest { };

TEST_F(OrbMoves, StoreTheCentreAndTopInMemoryAndFile)
{
    add_orb();
    struct Case {
        platform::PhysicalPosition moved_to;
        std::int32_t width;
        std::int32_t x;
        std::int32_t y;
        char const* file;
    };
    Case const cases[] = {
        { { 100, 50 }, 45, 122, 50, "122,50" },
        { { -1820, 10 }, 41, -1800, 10, "-1800,10" },
        { { -7, -3 }, 40, 13, -3, "13,-3" },
        { { 0, 0 }, 380, 190, 0, "190,0" },
        { { 2147483600, -2147483648 }, 380, 2147483647, -2147483648, "2147483647,-2147483648" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.file);
        platform.windows.window("orb").size = { c.width, c.width };
        on_window_event(state, "orb", platform::WindowMoved { c.moved_to });
        auto const saved = saved_position();
        EXPECT_TRUE(saved.set);
        EXPECT_EQ(saved.x, c.x);
        EXPECT_EQ(saved.y, c.y);
        EXPECT_EQ(read_file(*orb_position_path(state)), c.file);
    }
    // Nothing but the state file is left in the folder: the temporary files were renamed away.
    auto const entries = std::distance(std::filesystem::directory_iterator(*platform.folders.app_data), {});
    EXPECT_EQ(entries, 1);
}

TEST_F(OrbMoves, AreRememberedInMemoryOnlyWithoutAnAppDataFolder)
{
    add_orb();
    platform.folders.app_data.reset();
    on_window_event(state, "orb", platform::WindowMoved { { 100, 50 } });
    EXPECT_EQ(saved_position().x, 120);
}

TEST_F(OrbMoves, WithoutAnOuterSizeChangeNothing)
{
    add_orb();
    platform.windows.fail_outer_size = true;
    on_window_event(state, "orb", platform::WindowMoved { { 100, 50 } });
    EXPECT_FALSE(saved_position().set);
    EXPECT_FALSE(std::filesystem::exists(*orb_position_path(state)));
}

TEST_F(OrbMoves, OfOtherWindowsAreNotRecorded)
{
    add_orb();
    ASSERT_TRUE(show_main_window(state));
    on_window_event(state, "main", platform::WindowMoved { { 100, 50 } });
    on_window_event(state, "ORB", platform::WindowMoved { { 100, 50 } });
    EXPECT_FALSE(saved_position().set);
}

TEST_F(OrbMoves, AnUnwritableFolderKeepsThePlaceInMemory)
{
    add_orb();
    // A plain file where the application-data folder should be: the folder cannot be made.
    write_file(folder / "blocked", "x");
    platform.folders.app_data = folder / "blocked";
    on_window_event(state, "orb", platform::WindowMoved { { 100, 50 } });
    EXPECT_EQ(saved_position().x, 120);
    EXPECT_EQ(read_file(folder / "blocked"), "x");
}

TEST_F(OrbMoves, RestoreThePlaceUnchanged)
{
    add_orb();
    platform.windows.current = testing::monitor(0, 0, 1920, 1080, 1.125);
    platform.windows.window("orb").size = { 45, 45 };
    on_window_event(state, "orb", platform::WindowMoved { { 301, 77 } });
    place_orb(state, OrbSize::small);
    EXPECT_EQ(platform.windows.window("orb").position, (platform::PhysicalPosition { 301, 77 }));
}

}
