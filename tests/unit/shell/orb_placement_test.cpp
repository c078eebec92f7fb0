#include "shell/orb_placement.h"

#include "shell_test_support.h"

#include <cmath>
#include <limits>

namespace vaxo::shell {

using testing::monitor;

TEST(OrbPlacement, FollowsTheSizeScaleSavedPlaceAndMonitor)
{
    struct Case {
        char const* name;
        platform::Monitor screen;
        OrbSize size;
        OrbPosition saved;
        OrbPlacement expected;
    };
    Case const cases[] = {
        { "small, top centre", monitor(0, 0, 1920, 1080), OrbSize::small, {}, { { 40, 40 }, { 940, 4 } } },
        { "big, top centre", monitor(0, 0, 1920, 1080), OrbSize::big, {}, { { 380, 440 }, { 770, 4 } } },
        { "small at 1.125", monitor(0, 0, 1920, 1080, 1.125), OrbSize::small, {}, { { 45, 45 }, { 938, 5 } } },
        { "big at 1.125", monitor(0, 0, 1920, 1080, 1.125), OrbSize::big, {}, { { 428, 495 }, { 746, 5 } } },
        { "small at saved place", monitor(0, 0, 1920, 1080), OrbSize::small, { true, 962, 4 },
            { { 40, 40 }, { 942, 4 } } },
        { "big at saved place", monitor(0, 0, 1920, 1080), OrbSize::big, { true, 962, 4 },
            { { 380, 440 }, { 772, 4 } } },
        { "odd width keeps the centre, truncated", monitor(0, 0, 1920, 1080, 1.125), OrbSize::small, { true, 100, 50 },
            { { 45, 45 }, { 78, 50 } } },
        { "saved place beyond the right and top", monitor(0, 0, 1920, 1080), OrbSize::small, { true, 5000, -3000 },
            { { 40, 40 }, { 1880, 0 } } },
        { "saved place beyond the left and bottom", monitor(0, 0, 1920, 1080), OrbSize::big, { true, -5000, 3000 },
            { { 380, 440 }, { 0, 640 } } },
        { "big on a monitor 400 high: bottom edges meet", monitor(0, 100, 1920, 400), OrbSize::big, {},
            { { 380, 440 }, { 770, 60 } } },
        { "big on a monitor 300 wide: right edges meet", monitor(50, 0, 300, 1080), OrbSize::big, {},
            { { 380, 440 }, { -30, 4 } } },
        { "monitor left of the primary", monitor(-1920, 0, 1920, 1080), OrbSize::small, {},
            { { 40, 40 }, { -980, 4 } } },
        { "saved place on a monitor left of the primary", monitor(-1920, 0, 1920, 1080), OrbSize::small,
            { true, -1800, 10 }, { { 40, 40 }, { -1820, 10 } } },
        { "monitor above the primary", monitor(-500, -1440, 2560, 1440, 1.5), OrbSize::big, {},
            { { 570, 660 }, { 495, -1434 } } },
        { "saved place on another monitor", monitor(1920, 0, 1280, 1024), OrbSize::small, { true, 962, 4 },
            { { 40, 40 }, { 1920, 4 } } },
        { "scale 2.5", monitor(0, 0, 3840, 2160, 2.5), OrbSize::big, {}, { { 950, 1100 }, { 1445, 10 } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orb_placement(c.screen, c.size, c.saved), c.expected);
    }
}

TEST(OrbPlacement, AbsurdMonitorRecordsStayInRange)
{
    auto const huge
        = orb_placement(monitor(2'000'000'000, 2'000'000'000, 2'000'000'000, 2'000'000'000), OrbSize::small, {});
    EXPECT_EQ(huge.position.x, std::numeric_limits<std::int32_t>::max());
    auto const nan_scale = orb_placement(monitor(0, 0, 1920, 1080, std::nan("")), OrbSize::big, {});
    EXPECT_EQ(nan_scale.size, (platform::PhysicalSize { 0, 0 }));
    auto const infinite_scale = orb_placement(monitor(0, 0, 1920, 1080, INFINITY), OrbSize::small, {});
    EXPECT_EQ(infinite_scale.size.width, std::numeric_limits<std::int32_t>::max());
}

TEST(OrbPlacement, RoundsHalvesAwayFromZeroAndClampsToInt32)
{
    struct Case {
        double value;
        std::int32_t expected;
    };
    Case const cases[] = {
        { 4.5, 5 },
        { 427.5, 428 },
        { -0.5, -1 },
        { 2.4999, 2 },
        { -2.5, -3 },
        { std::nan(""), 0 },
        { 3e9, std::numeric_limits<std::int32_t>::max() },
        { -3e9, std::numeric_limits<std::int32_t>::min() },
        { INFINITY, std::numeric_limits<std::int32_t>::max() },
        { -INFINITY, std::numeric_limits<std::int32_t>::min() },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(round_to_int(c.value), c.expected);
    }
}

class PlaceOrb : public testing::ShellTest { };

TEST_F(PlaceOrb, UsesTheSavedPlaceOnTheOrbsMonitor)
{
    add_orb();
    {
        std::lock_guard lock(state.orb_position_lock);
        state.orb_position = { true, 962, 4 };
    }
    place_orb(state, OrbSize::big);
    EXPECT_EQ(platform.windows.window("orb").size, (platform::PhysicalSize { 380, 440 }));
    EXPECT_EQ(platform.windows.window("orb").position, (platform::PhysicalPosition { 772, 4 }));
}

TEST_F(PlaceOrb, FallsBackToThePrimaryMonitorThenDoesNothing)
{
    add_orb();
    platform.windows.current.reset();
    platform.windows.primary = monitor(100, 0, 800, 600);
    place_orb(state, OrbSize::small);
    EXPECT_EQ(platform.windows.window("orb").position, (platform::PhysicalPosition { 480, 4 }));

    platform.windows.primary.reset();
    place_orb(state, OrbSize::big);
    EXPECT_EQ(platform.windows.window("orb").size, (platform::PhysicalSize { 40, 40 }));
    EXPECT_EQ(platform.windows.window("orb").position, (platform::PhysicalPosition { 480, 4 }));
}

TEST_F(PlaceOrb, WithoutAnOrbDoesNothing)
{
    platform::WindowSettings main;
    main.label = "main";
    main.width = 800;
    main.height = 600;
    (void)platform.windows.create_webview_window(main);
    platform.windows.window("main").position = { 10, 20 };
    place_orb(state, OrbSize::big);
    // Both moves name the orb and are refused; the window that is there stays as it was.
    EXPECT_EQ(platform.windows.missing_window_calls, (std::vector<std::string> { "orb", "orb" }));
    EXPECT_EQ(platform.windows.window("main").size, (platform::PhysicalSize { 800, 600 }));
    EXPECT_EQ(platform.windows.window("main").position, (platform::PhysicalPosition { 10, 20 }));
    EXPECT_EQ(platform.windows.created, std::vector<std::string> { "main" });
}

}
