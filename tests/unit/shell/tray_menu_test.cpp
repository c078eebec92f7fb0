#include "shell/tray_menu.h"

#include "file_text.h"
#include "shell/setup.h"
#include "shell_test_support.h"

namespace vaxo::shell {

using testing::FakePlatform;
using testing::read_file;
using testing::ShellTest;

class TrayMenu : public ShellTest {
protected:
    TrayMenu() { EXPECT_TRUE(setup_app(state)); }

    testing::FakeApplication::FakeMenuItem& pc_item()
    {
        return dynamic_cast<testing::FakeApplication::FakeMenuItem&>(*state.consent.item());
    }
    // The menu service flips a check item before the handler runs.
    void choose_pc()
    {
        pc_item().checked = !pc_item().checked;
        on_tray_menu(state, "pc");
    }
};

TEST_F(TrayMenu, ConsentItemSwitchesTheFlagAndTheFile)
{
    auto const file = *platform.folders.app_data / "pc-allowed.txt";
    choose_pc();
    EXPECT_TRUE(state.consent.allowed());
    EXPECT_EQ(read_file(file), "yes");
    choose_pc();
    EXPECT_FALSE(state.consent.allowed());
    EXPECT_EQ(read_file(file), "no");
    EXPECT_FALSE(pc_item().checked);

    // An item whose state cannot be read counts as unticked.
    pc_item().checked = true;
    pc_item().fail_check_state = true;
    on_tray_menu(state, "pc");
    EXPECT_FALSE(state.consent.allowed());
    EXPECT_EQ(read_file(file), "no");
}

TEST_F(TrayMenu, OrbItemHidesAVisibleOrbAndBringsItBackSmallAtItsPlace)
{
    auto& orb = platform.windows.window("orb");
    orb.size = { 380, 440 };
    orb.visible = true;
    on_tray_menu(state, "orb");
    EXPECT_FALSE(orb.visible);

    on_tray_menu(state, "orb");
    EXPECT_TRUE(orb.visible);
    EXPECT_FALSE(orb.focused);
    EXPECT_EQ(orb.size, (platform::PhysicalSize { 40, 40 }));
    EXPECT_EQ(orb.position, (platform::PhysicalPosition { 940, 4 }));

    platform.windows.by_label.erase("orb");
    on_tray_menu(state, "orb");
    EXPECT_EQ(platform.windows.by_label.count("orb"), 0u);
}

TEST_F(TrayMenu, OpenShowsTheSameMainWindowAgain)
{
    auto& main = platform.windows.window("main");
    main.visible = false;
    main.minimized = true;
    main.focused = false;
    platform.windows.created.clear();
    on_tray_menu(state, "open");
    EXPECT_TRUE(main.visible);
    EXPECT_FALSE(main.minimized);
    EXPECT_TRUE(main.focused);
    EXPECT_TRUE(platform.windows.created.empty());
}

TEST_F(TrayMenu, QuitEndsWithZeroAndOtherIdsAreIgnored)
{
    for (std::string id : { "Quit", "quit ", "", "vaxo" }) {
        on_tray_menu(state, id);
        EXPECT_FALSE(platform.application.exit_code);
    }
    on_tray_menu(state, "quit");
    EXPECT_EQ(platform.application.exit_code, 0);
}

}
