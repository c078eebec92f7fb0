#include "shell/page_hooks.h"

#include "shell_test_support.h"

namespace vaxo::shell {

using platform::PermissionAnswer;
using platform::PermissionKind;
using testing::make_url;

class PageHooks : public testing::ShellTest { };

TEST_F(PageHooks, TellTheAppPageOnTheConfiguredOrigin)
{
    struct Case {
        char const* name;
        platform::Url frontend;
        platform::Url address;
        bool on_origin;
        bool app_page;
    };
    auto const plain = testing::frontend();
    auto const local = make_url("https", "127.0.0.1", 47443, "/");
    Case const cases[] = {
        { "orb page", plain, make_url("https", "vaxo.test", std::nullopt, "/app.html", "orb=desktop"), true, true },
        { "/app", plain, make_url("https", "vaxo.test", std::nullopt, "/app"), true, true },
        { "written default port", plain, make_url("https", "vaxo.test", 443, "/app.html"), true, true },
        { "root", plain, make_url("https", "vaxo.test", std::nullopt, "/"), true, false },
        { "/APP.html", plain, make_url("https", "vaxo.test", std::nullopt, "/APP.html"), true, false },
        { "/app.html/", plain, make_url("https", "vaxo.test", std::nullopt, "/app.html/"), true, false },
        { "/app/", plain, make_url("https", "vaxo.test", std::nullopt, "/app/"), true, false },
        { "/sub/app.html", plain, make_url("https", "vaxo.test", std::nullopt, "/sub/app.html"), true, false },
        { "another host", plain, make_url("https", "evil.test", std::nullopt, "/app.html"), false, false },
        { "a subdomain", plain, make_url("https", "x.vaxo.test", std::nullopt, "/app.html"), false, false },
        { "plain http", plain, make_url("http", "vaxo.test", std::nullopt, "/app.html"), false, false },
        { "http on port 443", plain, make_url("http", "vaxo.test", 443, "/app.html"), false, false },
        { "another port", plain, make_url("https", "vaxo.test", 8443, "/app.html"), false, false },
        { "about:blank", plain, make_url("about", "", std::nullopt, "blank"), false, false },
        { "local origin", local, make_url("https", "127.0.0.1", 47443, "/app.html"), true, true },
        { "local origin, default port", local, make_url("https", "127.0.0.1", std::nullopt, "/app.html"), false,
            false },
        { "local origin, other port", local, make_url("https", "127.0.0.1", 47444, "/app"), false, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        context.config.frontend_url = c.frontend;
        EXPECT_EQ(is_on_configured_origin(state, c.address), c.on_origin);
        EXPECT_EQ(is_app_page(state, c.address), c.app_page);
    }
}

TEST_F(PageHooks, OrbNavigationsStayOnAboutPagesAndTheAppPage)
{
    add_orb();
    EXPECT_TRUE(on_orb_navigation(state, make_url("about", "", std::nullopt, "blank")));
    EXPECT_TRUE(on_orb_navigation(state, testing::app_page()));
    EXPECT_TRUE(on_orb_navigation(state, make_url("https", "vaxo.test", std::nullopt, "/app")));
    EXPECT_FALSE(state.orb_reload);
    EXPECT_TRUE(platform.windows.window("orb").visible);

    for (auto const& away :
        { make_url("https", "vaxo.test", std::nullopt, "/"), make_url("https", "login.test", std::nullopt, "/app.html"),
            make_url("http", "vaxo.test", std::nullopt, "/app.html"),
            make_url("https", "vaxo.test", 444, "/app.html") }) {
        SCOPED_TRACE(away.text);
        platform.windows.window("orb").visible = true;
        state.orb_reload = false;
        EXPECT_FALSE(on_orb_navigation(state, away));
        EXPECT_TRUE(state.orb_reload);
        EXPECT_FALSE(platform.windows.window("orb").visible);
    }
}

TEST_F(PageHooks, ACancelledNavigationWithoutAnOrbStillSetsTheFlag)
{
    EXPECT_FALSE(on_orb_navigation(state, testing::frontend()));
    EXPECT_TRUE(state.orb_reload);
}

TEST_F(PageHooks, TheAppPageLoadedInTheMainWindowBringsTheOrbBackOnce)
{
    add_orb();
    platform.windows.window("orb").size = { 380, 440 };
    ASSERT_FALSE(on_orb_navigation(state, testing::frontend()));

    on_main_page_load(state, testing::app_page(), platform::PageLoadEvent::started);
    on_main_page_load(state, testing::frontend(), platform::PageLoadEvent::finished);
    EXPECT_TRUE(state.orb_reload);
    EXPECT_FALSE(platform.windows.window("orb").visible);
    EXPECT_TRUE(platform.windows.window("orb").scripts.empty());

    on_main_page_load(
        state, make_url("https", "vaxo.test", std::nullopt, "/app.html"), platform::PageLoadEvent::finished);
    EXPECT_FALSE(state.orb_reload);
    auto const& orb = platform.windows.window("orb");
    EXPECT_EQ(orb.scripts, std::vector<std::string> { "location.reload()" });
    EXPECT_EQ(orb.size, (platform::PhysicalSize { 40, 40 }));
    EXPECT_EQ(orb.position, (platform::PhysicalPosition { 940, 4 }));
    EXPECT_TRUE(orb.visible);
    EXPECT_FALSE(orb.focused);

    on_main_page_load(state, testing::app_page(), platform::PageLoadEvent::finished);
    EXPECT_EQ(orb.scripts.size(), 1u);
}

TEST_F(PageHooks, TheAppPageLoadedWithoutAnOrbClearsTheFlag)
{
    state.orb_reload = true;
    on_main_page_load(state, testing::app_page(), platform::PageLoadEvent::finished);
    EXPECT_FALSE(state.orb_reload);
}

TEST_F(PageHooks, PermissionsAreGrantedToTheConfiguredOriginOnly)
{
    struct Case {
        PermissionKind kind;
        PermissionAnswer on_origin;
    };
    Case const cases[] = {
        { PermissionKind::unknown, PermissionAnswer::engine_default },
        { PermissionKind::microphone, PermissionAnswer::allow },
        { PermissionKind::camera, PermissionAnswer::allow },
        { PermissionKind::geolocation, PermissionAnswer::engine_default },
        { PermissionKind::notifications, PermissionAnswer::allow },
        { PermissionKind::other_sensors, PermissionAnswer::engine_default },
        { PermissionKind::clipboard_read, PermissionAnswer::allow },
        { PermissionKind::multiple_automatic_downloads, PermissionAnswer::allow },
        { PermissionKind::file_read_write, PermissionAnswer::engine_default },
        { PermissionKind::autoplay, PermissionAnswer::engine_default },
        { PermissionKind::local_fonts, PermissionAnswer::engine_default },
        { PermissionKind::midi_system_exclusive_messages, PermissionAnswer::engine_default },
        { PermissionKind::window_management, PermissionAnswer::engine_default },
        { static_cast<PermissionKind>(99), PermissionAnswer::engine_default },
    };
    auto const root = testing::frontend();
    auto const other = make_url("https", "embedded.test", std::nullopt, "/");
    auto const plain_http = make_url("http", "vaxo.test", std::nullopt, "/");
    for (auto const& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(on_permission_request(state, { c.kind, root }), c.on_origin);
        EXPECT_EQ(on_permission_request(state, { c.kind, testing::app_page() }), c.on_origin);
        EXPECT_EQ(on_permission_request(state, { c.kind, other }), PermissionAnswer::engine_default);
        EXPECT_EQ(on_permission_request(state, { c.kind, plain_http }), PermissionAnswer::engine_default);
        EXPECT_EQ(on_permission_request(state, { c.kind, std::nullopt }), PermissionAnswer::engine_default);
    }
}

TEST_F(PageHooks, NewWindowsOpenOnlyWebLinksInTheDefaultBrowser)
{
    on_new_window(state, make_url("https", "example.test", std::nullopt, "/a"));
    on_new_window(state, make_url("http", "example.test", 8080, "/b"));
    on_new_window(state, make_url("mailto", "", std::nullopt, "x@example.test"));
    on_new_window(state, make_url("file", "", std::nullopt, "/etc/passwd"));
    on_new_window(state, make_url("javascript", "", std::nullopt, "alert(1)"));
    EXPECT_EQ(
        platform.opener.opened, (std::vector<std::string> { "https://example.test/a", "http://example.test:8080/b" }));
    EXPECT_TRUE(platform.windows.by_label.empty());
}

TEST_F(PageHooks, OpenExternallyChecksTheSchemeOfTheText)
{
    struct Case {
        char const* address;
        bool opened;
    };
    Case const cases[] = {
        { "https://example.test/", true },
        { "http://example.test/", true },
        // The engine hands on addresses with the scheme in lower case; capitals are no web link.
        { "HTTPS://example.test/", false },
        { "https:///etc/passwd", false },
        { " https://example.test/", false },
        { "httpsx://example.test/", false },
        { "ftp://example.test/", false },
        { "tel:123", false },
        { "https", false },
        { "", false },
        { "C:\\Windows\\notepad.exe", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.address);
        platform.opener.opened.clear();
        open_externally(state, c.address);
        EXPECT_EQ(platform.opener.opened.size(), c.opened ? 1u : 0u);
    }
    // A shell that fails is asked once and its error dropped: no retry, no other way of opening.
    platform.opener.opened.clear();
    platform.opener.fail_shell = true;
    open_externally(state, "https://example.test/");
    EXPECT_EQ(platform.opener.refused_shell_calls, std::vector<std::string> { "https://example.test/" });
    EXPECT_TRUE(platform.opener.opened.empty());
    EXPECT_TRUE(platform.opener.opened_paths.empty());
    EXPECT_TRUE(platform.windows.by_label.empty());
}

}
