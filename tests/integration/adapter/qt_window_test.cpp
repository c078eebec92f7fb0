#include "qt/qt_platform.h"
#include "qt/web_window.h"
#include "qt_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using namespace vaxo;
using namespace vaxo::testing;

using vaxo::platform::qt::QtPlatform;
using vaxo::platform::qt::WebWindow;

class QtWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform = std::make_unique<QtPlatform>("com.vaxobusiness.test");
        platform->set_window_event_handler([this](std::string const& label, platform::WindowEvent const& event) {
            if (auto const* moved = std::get_if<platform::WindowMoved>(&event))
                moves.push_back({ label, moved->position });
            if (auto const* close = std::get_if<platform::CloseRequested>(&event)) {
                close_requests.push_back(label);
                if (label == "main")
                    close->prevent_close();
            }
        });
    }

    void TearDown() override { platform.reset(); }

    // A window whose document titles are collected.
    platform::WindowSettings settings_for(std::string const& label, std::string const& path)
    {
        platform::WindowSettings settings;
        settings.label = label;
        settings.title = "Test " + label;
        settings.url = server.url(path);
        settings.width = 400;
        settings.height = 300;
        settings.hooks.document_title = [this](std::string const& title) { titles.push_back(title); };
        return settings;
    }

    bool saw_title(std::string const& title)
    {
        return wait_until([&] { return std::find(titles.begin(), titles.end(), title) != titles.end(); });
    }

    static WebWindow* widget_of(std::string const& label)
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<WebWindow*>(widget);
            if (window && window->label() == label)
                return window;
        }
        return nullptr;
    }

    static int web_windows()
    {
        auto const widgets = QApplication::topLevelWidgets();
        return static_cast<int>(std::count_if(
            widgets.begin(), widgets.end(), [](QWidget* w) { return qobject_cast<WebWindow*>(w) != nullptr; }));
    }

    PageServer server;
    std::unique_ptr<QtPlatform> platform;
    std::vector<std::string> titles;
    std::vector<std::pair<std::string, platform::PhysicalPosition>> moves;
    std::vector<std::string> close_requests;
};

TEST_F(QtWindowTest, InitScriptRunsBeforeThePageAndTitlesReachTheHook)
{
    server.add_html("/init.html",
        "<html><head><script>document.title = 'init:' + window.__VAXO_DESKTOP__ + ':' + window.__VAXO_NATIVE__;"
        "</script></head><body><iframe src='/frame.html'></iframe></body></html>");
    server.add_html(
        "/frame.html", "<script>parent.document.title = 'frame:' + (window.__VAXO_DESKTOP__ === undefined);</script>");
    auto settings = settings_for("main", "/init.html");
    settings.init_scripts = { "window.__VAXO_DESKTOP__ = true; window.__VAXO_NATIVE__ = 2;" };
    ASSERT_TRUE(platform->create_webview_window(settings).ok());
    EXPECT_TRUE(saw_title("init:true:2"));
    // The script is for the main frame only.
    EXPECT_TRUE(saw_title("frame:true"));
}

TEST_F(QtWindowTest, PagesOfTheLocalHttpsServerLoadWithTheirHooks)
{
    HttpsPageServer https;
    ASSERT_TRUE(https.ready()) << https.errors();
    https.add_html("/app.html",
        "<script>document.title = 'secure:' + window.isSecureContext + ':' + window.__VAXO_DESKTOP__;</script>");
    std::vector<std::string> navigations;
    platform::WindowSettings settings;
    settings.label = "orb";
    settings.url = https.url("/app.html?orb=desktop");
    settings.init_scripts = { "window.__VAXO_DESKTOP__ = true;" };
    settings.hooks.document_title = [this](std::string const& title) { titles.push_back(title); };
    settings.hooks.navigation = [&](platform::Url const& url) {
        navigations.push_back(url.text);
        return true;
    };
    ASSERT_TRUE(platform->create_webview_window(settings).ok());
    EXPECT_TRUE(saw_title("secure:true:true")) << ::testing::PrintToString(titles);
    ASSERT_FALSE(navigations.empty());
    EXPECT_EQ(navigations.front(), https.url("/app.html?orb=desktop"));
    auto const url = platform->webview_url("orb");
    ASSERT_TRUE(url.ok());
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->query, "orb=desktop");
}

TEST_F(QtWindowTest, EveryTitleOfASynchronousBurstArrivesInOrder)
{
    server.add_html("/burst.html",
        "<script>for (var i = 0; i < 200; ++i) document.title = 'burst:' + i + ':  spaced  out ';</script>");
    ASSERT_TRUE(platform->create_webview_window(settings_for("orb", "/burst.html")).ok());
    ASSERT_TRUE(saw_title("burst:199: spaced out"));
    std::vector<std::string> burst;
    std::copy_if(titles.begin(), titles.end(), std::back_inserter(burst),
        [](std::string const& title) { return title.rfind("burst:", 0) == 0; });
    ASSERT_EQ(burst.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(burst[static_cast<std::size_t>(i)], "burst:" + std::to_string(i) + ": spaced out");
}

TEST_F(QtWindowTest, EvalRunsInThePageAndTheAddressIsReadBack)
{
    server.add_html("/page.html", "<title>loaded</title>");
    ASSERT_TRUE(platform->create_webview_window(settings_for("main", "/page.html")).ok());
    ASSERT_TRUE(saw_title("loaded"));
    ASSERT_TRUE(platform->eval_in_webview("main", "document.title = 'evaluated ' + (1 + 1)").ok());
    EXPECT_TRUE(saw_title("evaluated 2"));
    auto const url = platform->webview_url("main");
    ASSERT_TRUE(url.ok());
    EXPECT_EQ(url->path, "/page.html");
    EXPECT_EQ(url->host, "127.0.0.1");
    EXPECT_FALSE(platform->eval_in_webview("nowhere", "1").ok());
}

TEST_F(QtWindowTest, NavigationHookCancelsTopLevelNavigations)
{
    server.add_html("/start.html", "<title>start</title>");
    server.add_html("/blocked.html", "<title>blocked</title>");
    server.add_html("/allowed.html", "<title>allowed</title>");
    std::vector<std::string> asked;
    auto settings = settings_for("orb", "/start.html");
    settings.hooks.navigation = [&](platform::Url const& url) {
        asked.push_back(url.path);
        return url.path != "/blocked.html";
    };
    ASSERT_TRUE(platform->create_webview_window(settings).ok());
    ASSERT_TRUE(saw_title("start"));
    ASSERT_TRUE(platform->eval_in_webview("orb", "location.href = '/blocked.html'").ok());
    ASSERT_TRUE(wait_until([&] { return std::count(asked.begin(), asked.end(), "/blocked.html") > 0; }));
    ASSERT_TRUE(platform->eval_in_webview("orb", "document.title = 'still here'").ok());
    EXPECT_TRUE(saw_title("still here"));
    EXPECT_EQ(platform->webview_url("orb")->path, "/start.html");

    ASSERT_TRUE(platform->eval_in_webview("orb", "location.href = '/allowed.html'").ok());
    EXPECT_TRUE(saw_title("allowed"));
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "blocked"), 0);
}

TEST_F(QtWindowTest, PageLoadHookSeesStartAndFinish)
{
    server.add_html("/page.html", "<title>page</title>");
    std::vector<std::pair<std::string, platform::PageLoadEvent>> loads;
    auto settings = settings_for("main", "/page.html");
    settings.hooks.page_load = [&](platform::Url const& url, platform::PageLoadEvent event) {
        loads.push_back({ url.path, event });
    };
    ASSERT_TRUE(platform->create_webview_window(settings).ok());
    ASSERT_TRUE(wait_until([&] {
        return std::count(loads.begin(), loads.end(),
                   std::pair { std::string("/page.html"), platform::PageLoadEvent::finished })
            > 0;
    }));
    EXPECT_EQ(loads.front(), (std::pair { std::string("/page.html"), platform::PageLoadEvent::started }));
}

TEST_F(QtWindowTest, NewWindowRequestsReachTheHookAndOpenNothing)
{
    server.add_html("/page.html", "<title>page</title>");
    std::vector<std::string> requested;
    auto settings = settings_for("main", "/page.html");
    settings.hooks.new_window = [&](platform::Url const& url) { requested.push_back(url.text); };
    ASSERT_TRUE(platform->create_webview_window(settings).ok());
    ASSERT_TRUE(saw_title("page"));
    ASSERT_TRUE(
        platform->eval_in_webview("main", "window.open('https://example.com/elsewhere?x=1'); document.title = 'asked'")
            .ok());
    ASSERT_TRUE(wait_until([&] { return !requested.empty(); }));
    EXPECT_EQ(requested.front(), "https://example.com/elsewhere?x=1");
    EXPECT_TRUE(saw_title("asked"));
    EXPECT_EQ(web_windows(), 1);
}

TEST_F(QtWindowTest, PermissionAnswersReachThePage)
{
    server.add_html("/page.html", "<title>page</title>");
    std::vector<platform::PermissionRequest> asked;
    auto settings = settings_for("main", "/page.html");
    settings.hooks.permission_request = [&](platform::PermissionRequest const& request) {
        asked.push_back(request);
        return platform::PermissionAnswer::allow;
    };
    ASSERT_TRUE(platform->create_webview_window(settings).ok());
    ASSERT_TRUE(saw_title("page"));
    ASSERT_TRUE(platform
                    ->eval_in_webview("main",
                        "Notification.requestPermission().then(function (p) { document.title = 'permission:' + p; })")
                    .ok());
    EXPECT_TRUE(saw_title("permission:granted"));
    // The page also asks about the clipboard whenever its address changes or a load ends.
    std::erase_if(asked, [](auto const& request) { return request.kind == platform::PermissionKind::clipboard_read; });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, platform::PermissionKind::notifications);
    ASSERT_TRUE(asked[0].page.has_value());
    EXPECT_EQ(asked[0].page->host, "127.0.0.1");
}

TEST_F(QtWindowTest, SizeAndPositionRoundTripInPhysicalPixelsAndMovesAreReported)
{
    server.add_html("/page.html", "<title>page</title>");
    auto settings = settings_for("orb", "/page.html");
    settings.decorations = false;
    settings.resizable = false;
    settings.focused = false;
    settings.always_on_top = true;
    settings.skip_taskbar = true;
    settings.transparent = true;
    settings.shadow = false;
    ASSERT_TRUE(platform->create_webview_window(settings).ok());
    ASSERT_TRUE(wait_until([] { return widget_of("orb") && widget_of("orb")->isVisible(); }));

    ASSERT_TRUE(platform->window_set_size("orb", { 380, 440 }).ok());
    EXPECT_TRUE(wait_until([&] { return platform->window_outer_size("orb")->width == 380; }));
    EXPECT_EQ(platform->window_outer_size("orb").value(), (platform::PhysicalSize { 380, 440 }));

    // The program also runs with QT_SCALE_FACTOR set, to check the conversions on a scaled screen.
    // There Qt's grid of device-independent pixels is coarser than the physical one, so a
    // window lands within a pixel of where it was sent; the move reports where it really is.
    double const scale
        = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
    int const slack = scale == 1.0 ? 0 : 1;
    auto const moved_near = [&](platform::PhysicalPosition position) {
        return std::any_of(moves.begin(), moves.end(), [&](auto const& move) {
            return move.first == "orb" && std::abs(move.second.x - position.x) <= slack
                && std::abs(move.second.y - position.y) <= slack;
        });
    };
    for (platform::PhysicalPosition const target : { platform::PhysicalPosition { 770, 4 }, { 100, 50 } }) {
        SCOPED_TRACE(std::to_string(target.x) + "," + std::to_string(target.y));
        ASSERT_TRUE(platform->window_set_position("orb", target).ok());
        EXPECT_TRUE(wait_until([&] { return moved_near(target); }));
        // Sending a window where it was reported to be leaves it there.
        platform::PhysicalPosition const reported = moves.back().second;
        std::size_t const reports = moves.size();
        ASSERT_TRUE(platform->window_set_position("orb", reported).ok());
        wait_until([] { return false; }, 200);
        EXPECT_EQ(moves.size(), reports);
    }

    auto const monitor = platform->current_monitor("orb");
    ASSERT_TRUE(monitor.ok());
    ASSERT_TRUE(monitor->has_value());
    EXPECT_GT((*monitor)->rect.width, 0);
    EXPECT_DOUBLE_EQ((*monitor)->scale_factor, scale);
    auto const primary = platform->primary_monitor();
    ASSERT_TRUE(primary.ok() && primary->has_value());
    EXPECT_EQ((*primary)->rect, (*monitor)->rect);
}

TEST_F(QtWindowTest, AWindowThatShouldNotTakeTheFocusLeavesItWhereItWas)
{
    server.add_html("/page.html", "<title>page</title>");
    ASSERT_TRUE(platform->create_webview_window(settings_for("main", "/page.html")).ok());
    ASSERT_TRUE(platform->window_focus("main").ok());
    ASSERT_TRUE(wait_until([] { return QApplication::activeWindow() == widget_of("main"); }));

    auto orb = settings_for("orb", "/page.html");
    orb.focused = false;
    orb.skip_taskbar = true;
    orb.always_on_top = true;
    orb.decorations = false;
    ASSERT_TRUE(platform->create_webview_window(orb).ok());
    ASSERT_TRUE(wait_until([] { return widget_of("orb")->isVisible(); }));
    ASSERT_TRUE(platform->window_hide("orb").ok());
    ASSERT_TRUE(platform->window_show("orb").ok());
    ASSERT_TRUE(saw_title("page"));
    EXPECT_EQ(QApplication::activeWindow(), widget_of("main"));
    // It can still be given the focus on purpose.
    ASSERT_TRUE(platform->window_focus("orb").ok());
    EXPECT_TRUE(wait_until([] { return QApplication::activeWindow() == widget_of("orb"); }));
}

TEST_F(QtWindowTest, TheFirstWindowsBrowserArgumentsReachTheEngine)
{
    server.add_html("/page.html",
        "<script>document.title = 'dark:' + matchMedia('(prefers-color-scheme: dark)').matches;</script>");
    auto settings = settings_for("main", "/page.html");
    settings.browser_args = "--force-dark-mode --some-flag-the-engine-does-not-know";
    ASSERT_TRUE(platform->create_webview_window(settings).ok());
    EXPECT_TRUE(saw_title("dark:true"));
}

TEST_F(QtWindowTest, WhatPagesStoreOutlivesThePlatform)
{
    server.add_html("/store.html",
        "<script>document.cookie = 'kept=yes; max-age=3600; path=/'; localStorage.setItem('kept', 'yes');"
        "document.title = 'stored';</script>");
    server.add_html("/read.html",
        "<script>document.title = 'read:' + document.cookie + ':' + localStorage.getItem('kept');</script>");
    ASSERT_TRUE(platform->create_webview_window(settings_for("main", "/store.html")).ok());
    ASSERT_TRUE(saw_title("stored"));
    platform.reset();
    std::filesystem::path const storage = std::filesystem::path(qEnvironmentVariable("XDG_DATA_HOME").toStdString())
        / "com.vaxobusiness.test" / "WebView";
    EXPECT_TRUE(wait_until([&] { return std::filesystem::exists(storage / "Cookies"); })) << storage;

    SetUp();
    ASSERT_TRUE(platform->create_webview_window(settings_for("main", "/read.html")).ok());
    EXPECT_TRUE(saw_title("read:kept=yes:yes")) << ::testing::PrintToString(titles);
}

TEST_F(QtWindowTest, WindowOperationsFromAnotherThreadRunOnTheUiThread)
{
    server.add_html("/page.html", "<title>page</title>");
    ASSERT_TRUE(platform->create_webview_window(settings_for("main", "/page.html")).ok());
    std::atomic<bool> done = false;
    Status hidden = make_error("not run");
    Result<bool> visible = make_error("not run");
    std::thread worker([&] {
        hidden = platform->window_hide("main");
        visible = platform->window_is_visible("main");
        done = true;
    });
    EXPECT_TRUE(wait_until([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(hidden.ok());
    ASSERT_TRUE(visible.ok());
    EXPECT_FALSE(visible.value());
    EXPECT_TRUE(platform->window_show("main").ok());
    EXPECT_TRUE(platform->window_is_visible("main").value());
}

TEST_F(QtWindowTest, ClosingCanBePreventedOtherwiseTheWindowGoes)
{
    server.add_html("/page.html", "<title>page</title>");
    ASSERT_TRUE(platform->create_webview_window(settings_for("main", "/page.html")).ok());
    ASSERT_TRUE(platform->create_webview_window(settings_for("orb", "/page.html")).ok());
    EXPECT_FALSE(platform->create_webview_window(settings_for("orb", "/page.html")).ok());

    ASSERT_NE(widget_of("main"), nullptr);
    widget_of("main")->close();
    EXPECT_TRUE(platform->has_window("main"));
    EXPECT_TRUE(platform->window_is_visible("main").value());

    widget_of("orb")->close();
    EXPECT_TRUE(wait_until([&] { return !platform->has_window("orb"); }));
    EXPECT_EQ(close_requests, (std::vector<std::string> { "main", "orb" }));
    EXPECT_FALSE(platform->window_show("orb").ok());
}

TEST_F(QtWindowTest, DownloadHooksChooseTheDestinationAndHearTheEnd)
{
    QString const folder = QDir::home().filePath("chosen");
    server.add_html("/page.html", "<title>page</title>");
    server.add("/clip.webm",
        { "video/webm", "not really a video", "Content-Disposition: attachment; filename=\"My Clip.webm\"\r\n" });
    std::vector<platform::DownloadRequested> requested;
    std::vector<platform::DownloadFinished> finished;
    auto settings = settings_for("orb", "/page.html");
    settings.hooks.download_requested = [&](platform::DownloadRequested& download) {
        requested.push_back(download);
        download.destination = std::filesystem::path(folder.toStdString()) / "Saved.webm";
        return true;
    };
    settings.hooks.download_finished
        = [&](platform::DownloadFinished const& download) { finished.push_back(download); };
    ASSERT_TRUE(platform->create_webview_window(settings).ok());
    ASSERT_TRUE(saw_title("page"));
    ASSERT_TRUE(platform->eval_in_webview("orb", "location.href = '/clip.webm'").ok());
    ASSERT_TRUE(wait_until([&] { return !finished.empty(); }));
    ASSERT_EQ(requested.size(), 1u);
    EXPECT_EQ(requested[0].destination.filename(), "My Clip.webm");
    EXPECT_EQ(requested[0].url, server.url("/clip.webm"));
    EXPECT_TRUE(finished[0].success);
    std::filesystem::path const saved = std::filesystem::path(folder.toStdString()) / "Saved.webm";
    EXPECT_EQ(finished[0].path, saved);
    QFile file(QString::fromStdString(saved.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "not really a video");
}

TEST_F(QtWindowTest, DownloadsOfAWindowWithoutHooksGoToTheDownloadsFolder)
{
    server.add_html("/page.html", "<title>page</title>");
    server.add("/clip.webm",
        { "video/webm", "plain download", "Content-Disposition: attachment; filename=\"My Clip.webm\"\r\n" });
    ASSERT_TRUE(platform->create_webview_window(settings_for("main", "/page.html")).ok());
    ASSERT_TRUE(saw_title("page"));
    ASSERT_TRUE(platform->eval_in_webview("main", "location.href = '/clip.webm'").ok());
    std::filesystem::path const saved
        = std::filesystem::path(QDir::homePath().toStdString()) / "Downloads" / "My Clip.webm";
    EXPECT_TRUE(wait_until([&] { return std::filesystem::exists(saved) && std::filesystem::file_size(saved) == 14; }));
}

}
