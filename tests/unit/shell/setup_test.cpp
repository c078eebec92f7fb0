#include "shell/setup.h"
#include "shell/web_view_settings.h"

#include "file_text.h"
#include "shell/state_files.h"
#include "shell_test_support.h"

#include <algorithm>
#include <array>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vaxo::shell {

using testing::FakePlatform;
using testing::read_file;
using testing::write_file;

class Setup : public testing::ShellTest {
protected:
    std::filesystem::path position_file() { return *platform.folders.app_data / "orb-position.txt"; }
    std::filesystem::path consent_file() { return *platform.folders.app_data / "pc-allowed.txt"; }
    testing::FakeApplication::FakeMenuItem& tray_item(std::size_t index)
    {
        auto& menu = dynamic_cast<testing::FakeApplication::FakeMenu&>(*platform.application.tray->menu);
        return dynamic_cast<testing::FakeApplication::FakeMenuItem&>(*menu.items.at(index));
    }
};

TEST_F(Setup, ReadsTheSavedOrbPlace)
{
    struct Case {
        char const* name;
        std::string content;
        std::optional<std::pair<std::int32_t, std::int32_t>> expected;
    };
    Case const cases[] = {
        { "plain", "962,4", std::pair { 962, 4 } },
        { "spaces and a line end", "962 , 4\n", std::pair { 962, 4 } },
        { "plus sign", "+962,4", std::pair { 962, 4 } },
        { "trailing comma", "962,4,", std::pair { 962, 4 } },
        { "a piece without a number", "962,x,4", std::pair { 962, 4 } },
        { "negative", "-1800,10", std::pair { -1800, 10 } },
        { "the ends of the range", "-2147483648,2147483647", std::pair { -2147483648, 2147483647 } },
        { "leading zeros", "007,-0", std::pair { 7, 0 } },
        { "Unicode white space",
            "\xE3\x80\x80"
            "962\xC2\xA0,\t4\r\n",
            std::pair { 962, 4 } },
        { "empty pieces", ",,962,,4,,", std::pair { 962, 4 } },
        { "as large as a state file may be", std::string(MAX_STATE_FILE_BYTES - 3, ' ') + "1,2", std::pair { 1, 2 } },
        { "one byte larger", std::string(MAX_STATE_FILE_BYTES - 2, ' ') + "1,2", std::nullopt },
        { "a huge file of white space", std::string(1 << 20, ' ') + "1,2" + std::string(1 << 20, '\n'), std::nullopt },
        { "one number", "962", std::nullopt },
        { "three numbers", "1,2,3", std::nullopt },
        { "one past the largest", "2147483648,4", std::nullopt },
        { "one past the smallest", "-2147483649,4", std::nullopt },
        { "twenty digits", "99999999999999999999,4", std::nullopt },
        { "a lone sign", "-,4", std::nullopt },
        { "empty", "", std::nullopt },
        { "signs twice", "--1,4", std::nullopt },
        { "a plus sign before a minus sign", "+-1,4", std::nullopt },
        { "a minus sign before a plus sign", "-+1,4", std::nullopt },
        { "plus signs on the ends of the range", "+2147483647,-2147483648", std::pair { 2147483647, -2147483648 } },
        { "a plus sign one past the largest", "+2147483648,4", std::nullopt },
        { "a sign after white space inside", "- 1,4", std::nullopt },
        { "a fraction", "1.5,4", std::nullopt },
        { "non-ASCII digits", "\xD9\xA1,4", std::nullopt },
        { "semicolon", "962;4", std::nullopt },
        { "binary", std::string("\x00\x01\x02,\x03", 4), std::nullopt },
        { "not UTF-8", "962,4\xFF", std::nullopt },
        { "a thousand numbers",
            [] {
                std::string s;
                for (int i = 0; i < 1000; ++i)
                    s += "1,";
                return s;
            }(),
            std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fresh;
        fresh.folders.app_data = platform.folders.app_data;
        AppState fresh_state(fresh.parts(), context);
        write_file(position_file(), c.content);
        ASSERT_TRUE(setup_app(fresh_state));
        std::lock_guard lock(fresh_state.orb_position_lock);
        EXPECT_EQ(fresh_state.orb_position.set, c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(fresh_state.orb_position.x, c.expected->first);
            EXPECT_EQ(fresh_state.orb_position.y, c.expected->second);
        }
    }
}

TEST_F(Setup, NextPositionNumberWalksThePiecesToTheirEnd)
{
    std::array<std::string_view, 5> const pieces { " 1", "x", "", "-2 ", "" };
    std::size_t next = 0;
    EXPECT_EQ(next_position_number(pieces, next), 1);
    EXPECT_EQ(next_position_number(pieces, next), -2);
    EXPECT_EQ(next_position_number(pieces, next), std::nullopt);
    EXPECT_EQ(next_position_number(pieces, next), std::nullopt);
}

TEST_F(Setup, ReadsTheConsent)
{
    struct Case {
        char const* name;
        std::optional<std::string> content;
        bool expected;
    };
    Case const cases[] = {
        { "yes", "yes", true },
        { "yes and a line end", "yes\n", true },
        { "yes with white space", " \tyes\r\n", true },
        { "capital Y", "Yes", false },
        { "yes please", "yes please", false },
        { "no", "no", false },
        { "empty", "", false },
        { "missing", std::nullopt, false },
        { "not UTF-8", "yes\xFF", false },
        { "binary", std::string("yes\0", 4), false },
        { "huge", std::string(1 << 20, 'y'), false },
        { "yes after white space, as large as a state file may be", std::string(MAX_STATE_FILE_BYTES - 3, '\n') + "yes",
            true },
        { "yes after white space, one byte larger", std::string(MAX_STATE_FILE_BYTES - 2, '\n') + "yes", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fresh;
        fresh.folders.app_data = platform.folders.app_data;
        AppState fresh_state(fresh.parts(), context);
        fresh_state.consent.restore(!c.expected);
        std::filesystem::remove(consent_file());
        if (c.content)
            write_file(consent_file(), *c.content);
        ASSERT_TRUE(setup_app(fresh_state));
        EXPECT_EQ(fresh_state.consent.allowed(), c.expected);
        auto const& menu = dynamic_cast<testing::FakeApplication::FakeMenu&>(*fresh.application.tray->menu);
        auto const& item = dynamic_cast<testing::FakeApplication::FakeMenuItem&>(*menu.items.at(2));
        EXPECT_EQ(item.checked, c.expected);
        EXPECT_EQ(fresh_state.consent.item().get(), menu.items.at(2).get());
    }
}

TEST_F(Setup, ClearsWhatReplacementsCutShortLeftBesideTheStateFilesAndInTheVaxoFolder)
{
    auto const vaxo = folder / "Documents" / "Vaxo";
    platform.folders.known[KnownFolder::documents] = folder / "Documents";
    std::filesystem::create_directories(*platform.folders.app_data);
    std::filesystem::create_directories(vaxo / "plans");
    write_file(consent_file(), "yes");
    write_file(*platform.folders.app_data / ".vaxo-0000002a.tmp", "n");
    write_file(*platform.folders.app_data / ".vaxo-9e3779b9.tmp", "10,");
    write_file(*platform.folders.app_data / "notes.txt", "kept");
    write_file(vaxo / "notes.txt", "kept");
    write_file(vaxo / ".vaxo-12345678.tmp", "half a note");
    write_file(vaxo / "plans" / ".vaxo-abcdef01.tmp", "half a plan");
    write_file(vaxo / "plans" / ".vaxo-abcdef01.tmp.txt", "the user's own");
    ASSERT_TRUE(setup_app(state));
    EXPECT_TRUE(state.consent.allowed());
    auto const names_in = [](std::filesystem::path const& where) {
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::recursive_directory_iterator(where))
            names.push_back(std::filesystem::relative(entry.path(), where).string());
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(names_in(*platform.folders.app_data), (std::vector<std::string> { "notes.txt", "pc-allowed.txt" }));
    EXPECT_EQ(names_in(vaxo), (std::vector<std::string> { "notes.txt", "plans", "plans/.vaxo-abcdef01.tmp.txt" }));
}

TEST_F(Setup, StartsWithStateFilesThatAreHugePipesDevicesOrFolders)
{
    struct Case {
        char const* name;
        std::function<void(std::filesystem::path const&)> make;
    };
    Case const cases[] = {
        { "a sparse file of a gigabyte",
            [](std::filesystem::path const& path) {
                write_file(path, "yes");
                std::filesystem::resize_file(path, std::uintmax_t { 1 } << 30);
            } },
        { "a pipe no one writes to",
            [](std::filesystem::path const& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); } },
        { "a link to an endless device",
            [](std::filesystem::path const& path) { std::filesystem::create_symlink("/dev/zero", path); } },
        { "a folder", [](std::filesystem::path const& path) { std::filesystem::create_directory(path); } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(*platform.folders.app_data);
        std::filesystem::create_directories(*platform.folders.app_data);
        c.make(position_file());
        c.make(consent_file());
        FakePlatform fresh;
        fresh.folders.app_data = platform.folders.app_data;
        AppState fresh_state(fresh.parts(), context);
        fresh_state.consent.restore(true);
        ASSERT_TRUE(setup_app(fresh_state));
        EXPECT_FALSE(fresh_state.consent.allowed());
        std::lock_guard lock(fresh_state.orb_position_lock);
        EXPECT_FALSE(fresh_state.orb_position.set);
    }
}

TEST_F(Setup, WithoutAnAppDataFolderReadsNeitherFile)
{
    write_file(position_file(), "962,4");
    write_file(consent_file(), "yes");
    auto const consent = consent_file();
    platform.folders.app_data.reset();
    state.consent.restore(true);
    ASSERT_TRUE(setup_app(state));
    EXPECT_FALSE(saved_position().set);
    EXPECT_FALSE(state.consent.allowed());
    EXPECT_FALSE(orb_position_path(state));
    EXPECT_FALSE(pc_allowed_path(state));
    ASSERT_TRUE(state.consent.stores_file());
    state.consent.set(false);
    EXPECT_EQ(read_file(consent), "yes");
}

TEST_F(Setup, StatePathsLieInTheAppDataFolderAndCreateNothing)
{
    EXPECT_EQ(orb_position_path(state), position_file());
    EXPECT_EQ(pc_allowed_path(state), consent_file());
    EXPECT_FALSE(std::filesystem::exists(*platform.folders.app_data));
    ASSERT_TRUE(setup_app(state));
    ASSERT_TRUE(state.consent.stores_file());
    state.consent.set(true);
    EXPECT_EQ(read_file(consent_file()), "yes");
    state.consent.set(false);
    EXPECT_EQ(read_file(consent_file()), "no");
}

TEST_F(Setup, OpensTheMainWindowThenTheOrbWithAllItsSettings)
{
    ASSERT_TRUE(setup_app(state));
    ASSERT_EQ(platform.windows.created, (std::vector<std::string> { "main", "orb" }));
    EXPECT_TRUE(platform.windows.window("main").focused);

    auto const& orb = platform.windows.window("orb");
    auto const& settings = orb.settings;
    EXPECT_EQ(settings.title, "Vaxo orb");
    EXPECT_EQ(settings.url, "https://vaxo.test/app.html?orb=desktop");
    EXPECT_EQ(settings.width, 40);
    EXPECT_EQ(settings.height, 40);
    EXPECT_FALSE(settings.resizable);
    EXPECT_FALSE(settings.decorations);
    EXPECT_FALSE(settings.shadow);
    EXPECT_TRUE(settings.transparent);
    EXPECT_TRUE(settings.always_on_top);
    EXPECT_FALSE(settings.focused);
    EXPECT_TRUE(settings.skip_taskbar);
    EXPECT_TRUE(settings.visible);
    EXPECT_FALSE(settings.center);
    EXPECT_FALSE(settings.min_width);
    EXPECT_EQ(settings.init_scripts, std::vector<std::string> { std::string(INIT_SCRIPT) });
    EXPECT_EQ(settings.browser_args, BROWSER_ARGS);
    EXPECT_TRUE(settings.hooks.permission_request);
    EXPECT_TRUE(settings.hooks.new_window);
    EXPECT_TRUE(settings.hooks.navigation);
    EXPECT_TRUE(settings.hooks.document_title);
    EXPECT_FALSE(settings.hooks.page_load);

    // Placed small at the top centre, without the focus.
    EXPECT_EQ(orb.size, (platform::PhysicalSize { 40, 40 }));
    EXPECT_EQ(orb.position, (platform::PhysicalPosition { 940, 4 }));
    EXPECT_TRUE(orb.visible);
    EXPECT_FALSE(orb.focused);
}

TEST_F(Setup, PlacesTheOrbAtItsSavedPlace)
{
    write_file(position_file(), "962,4");
    ASSERT_TRUE(setup_app(state));
    EXPECT_EQ(platform.windows.window("orb").position, (platform::PhysicalPosition { 942, 4 }));
}

TEST_F(Setup, TheOrbAddressKeepsThePortOfTheOrigin)
{
    context.config.frontend_url = testing::make_url("https", "127.0.0.1", 47443, "/");
    ASSERT_TRUE(setup_app(state));
    EXPECT_EQ(platform.windows.window("orb").settings.url, "https://127.0.0.1:47443/app.html?orb=desktop");
}

TEST_F(Setup, GoesOnWithoutEitherWindow)
{
    platform.windows.fail_create = { "main", "orb" };
    ASSERT_TRUE(setup_app(state));
    EXPECT_TRUE(platform.windows.by_label.empty());
    EXPECT_TRUE(platform.application.tray);
}

TEST_F(Setup, CreatesTheTrayMenuAndEntry)
{
    ASSERT_TRUE(setup_app(state));
    ASSERT_TRUE(platform.application.tray);
    EXPECT_EQ(platform.application.tray->id, "vaxo");
    EXPECT_EQ(platform.application.tray->tooltip, "Vaxo");
    EXPECT_FALSE(platform.application.tray->image);
    EXPECT_TRUE(platform.application.tray->menu_event);
    struct Expected {
        char const* id;
        char const* label;
        bool checkable;
    };
    Expected const items[] = {
        { "open", "Open Vaxo", false },
        { "orb", "Show or hide the orb", false },
        { "pc", "Let Vaxo use this PC", true },
        { "quit", "Quit Vaxo", false },
    };
    auto& menu = dynamic_cast<testing::FakeApplication::FakeMenu&>(*platform.application.tray->menu);
    ASSERT_EQ(menu.items.size(), std::size(items));
    for (std::size_t i = 0; i < std::size(items); ++i) {
        SCOPED_TRACE(items[i].id);
        EXPECT_EQ(tray_item(i).id(), items[i].id);
        EXPECT_EQ(tray_item(i).label, items[i].label);
        EXPECT_EQ(tray_item(i).checkable, items[i].checkable);
        EXPECT_FALSE(tray_item(i).checked);
    }
    platform.application.tray->menu_event("open");
}

TEST_F(Setup, TheTrayShowsTheDefaultWindowImage)
{
    context.default_window_image = RgbaImage {};
    ASSERT_TRUE(setup_app(state));
    EXPECT_TRUE(platform.application.tray->image);
}

TEST_F(Setup, AFailedTrayPartEndsTheStep)
{
    for (char const* id : { "open", "orb", "pc", "quit" }) {
        SCOPED_TRACE(id);
        FakePlatform fresh;
        fresh.application.fail_menu_item = id;
        AppState fresh_state(fresh.parts(), context);
        auto const status = setup_app(fresh_state);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.message(), "menu item failed");
        EXPECT_FALSE(fresh.application.tray);
    }
    platform.application.fail_tray = true;
    auto const status = setup_app(state);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.message(), "tray failed");
}

}
