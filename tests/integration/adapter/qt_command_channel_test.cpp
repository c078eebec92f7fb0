#include "context/permissions.h"
#include "qt/qt_platform.h"
#include "qt/web_window.h"
#include "qt_test_support.h"

#include <QApplication>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace vaxo::testing {
namespace {

    using platform::qt::QtPlatform;

    // Every page reports through its title; results that need exact text travel percent-encoded.
    class QtCommandChannelTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            platform = std::make_unique<QtPlatform>("com.vaxobusiness.test");
            platform->set_command_channel(std::make_shared<context::PermissionAuthority const>(
                                              context::build_permission_catalogue(), context::build_command_grants()),
                { true, true });
        }

        void TearDown() override { platform.reset(); }

        platform::WindowSettings settings_for(std::string const& label, std::string const& path)
        {
            platform::WindowSettings settings;
            settings.label = label;
            settings.url = server.url(path);
            settings.width = 500;
            settings.height = 400;
            settings.hooks.document_title = [this](std::string const& title) { titles.push_back(title); };
            settings.hooks.new_window = [this](platform::Url const& url) { new_windows.push_back(url.text); };
            settings.hooks.navigation = [this](platform::Url const& url) {
                navigations.push_back(url.path);
                return true;
            };
            return settings;
        }

        bool saw_title(std::string const& title)
        {
            return wait_until([&] { return std::find(titles.begin(), titles.end(), title) != titles.end(); });
        }

        // The decoded text of the first title that starts with `prefix`.
        std::optional<std::string> reported(std::string const& prefix)
        {
            std::optional<std::string> found;
            wait_until([&] {
                for (auto const& title : titles) {
                    if (title.starts_with(prefix)) {
                        found = QUrl::fromPercentEncoding(QByteArray::fromStdString(title.substr(prefix.size())))
                                    .toStdString();
                        return true;
                    }
                }
                return false;
            });
            return found;
        }

        static int other_top_level_windows()
        {
            auto const widgets = QApplication::topLevelWidgets();
            return static_cast<int>(std::count_if(widgets.begin(), widgets.end(),
                [](QWidget* w) { return w->isVisible() && qobject_cast<platform::qt::WebWindow*>(w) == nullptr; }));
        }

        PageServer server;
        std::unique_ptr<QtPlatform> platform;
        std::vector<std::string> titles;
        std::vector<std::string> new_windows;
        std::vector<std::string> navigations;
    };

    // Calls every name, then reports "name => outcome" lines.
    constexpr char const* CALL_SCRIPT = R"js(
        (async function () {
          var names = ["plugin:opener|open_url", "plugin:dialog|message", "plugin:window|set_size",
            "plugin:webview|create_window", "plugin:app|exit", "open_url", "",
            "plugin:dialog|\"quoted\" \u00e9\u4e2d", "plugin:opener|" + "x".repeat(100000)];
          var lines = [];
          for (var i = 0; i < names.length; i++) {
            try {
              var value = await window.__VAXO_INTERNALS__.invoke(names[i], { url: "https://example.com/" });
              lines.push("resolved " + JSON.stringify(value));
            } catch (error) {
              var text = typeof error === "string" ? error : "other " + error;
              // Titles are cut short, so the long name is compared here.
              lines.push(text.length > 1000 ? "long " + (text === "Command " + names[i] + " not allowed by ACL") : text);
            }
          }
          document.title = "calls:" + encodeURIComponent(lines.join("\n"));
        })();
    )js";

    TEST_F(QtCommandChannelTest, EveryCallIsRefusedWithTheNameAsSent)
    {
        server.add_html("/page.html", "<title>page</title>");
        ASSERT_TRUE(platform->create_webview_window(settings_for("main", "/page.html")).ok());
        ASSERT_TRUE(saw_title("page"));
        ASSERT_TRUE(platform->eval_in_webview("main", CALL_SCRIPT).ok());
        auto const lines = reported("calls:");
        ASSERT_TRUE(lines);
        std::string const expected = "Command plugin:opener|open_url not allowed by ACL\n"
                                     "Command plugin:dialog|message not allowed by ACL\n"
                                     "Command plugin:window|set_size not allowed by ACL\n"
                                     "Command plugin:webview|create_window not allowed by ACL\n"
                                     "Command plugin:app|exit not allowed by ACL\n"
                                     "Command open_url not allowed by ACL\n"
                                     "Command  not allowed by ACL\n"
                                     "Command plugin:dialog|\"quoted\" \u00e9\u4e2d not allowed by ACL\n"
                                     "long true";
        EXPECT_EQ(*lines, expected);
        EXPECT_TRUE(new_windows.empty());
        EXPECT_EQ(other_top_level_windows(), 0);

        // Past what an address may hold, and with a huge argument: refused all the same, nothing breaks.
        ASSERT_TRUE(
            platform
                ->eval_in_webview("main",
                    "var big = 'y'.repeat(5000000);"
                    "Promise.allSettled(["
                    " window.__VAXO_INTERNALS__.invoke('plugin:opener|' + 'x'.repeat(3000000), {}),"
                    " window.__VAXO_INTERNALS__.invoke('plugin:opener|open_url', { url: big })])"
                    ".then(function (r) { document.title = 'huge:' + r.map(function (x) { return x.status; })"
                    ".join(',') + ':' + (r[1].reason === 'Command plugin:opener|open_url not allowed by ACL'); });")
                .ok());
        EXPECT_TRUE(saw_title("huge:rejected,rejected:true"));
    }

    TEST_F(QtCommandChannelTest, AFrameOfAnotherOriginIsRefusedAlike)
    {
        // 127.0.0.1 and localhost are different origins of the same server.
        std::string const frame
            = "http://localhost:" + server.origin().substr(server.origin().rfind(':') + 1) + "/frame.html";
        server.add_html("/page.html", "<title>page</title><iframe src='" + frame + "'></iframe>");
        server.add_html("/frame.html",
            "<script>window.__VAXO_INTERNALS__.invoke('plugin:opener|open_url', {url: 'https://example.com/'})"
            ".catch(function (e) { parent.postMessage(String(e), '*'); });</script>");
        ASSERT_TRUE(platform->create_webview_window(settings_for("orb", "/page.html")).ok());
        ASSERT_TRUE(saw_title("page"));
        ASSERT_TRUE(platform
                        ->eval_in_webview("orb",
                            "window.addEventListener('message', function (e) {"
                            " document.title = 'frame:' + encodeURIComponent(e.origin + ' ' + e.data); });"
                            "document.querySelector('iframe').src += '?again';")
                        .ok());
        auto const answer = reported("frame:");
        ASSERT_TRUE(answer);
        EXPECT_EQ(
            *answer, frame.substr(0, frame.find("/frame.html")) + " Command plugin:opener|open_url not allowed by ACL");
    }

    // Each click reports whether the page's own handling was cancelled.
    constexpr char const* LINKS_PAGE = R"html(<title>links</title>
        <a id="blank" href="https://example.com/blank" target="_blank">blank</a>
        <a id="blank-mail" href="mailto:someone@example.com" target="_blank">mail</a>
        <a id="plain" href="/next.html">plain</a>
        <a id="tel" href="tel:+123456">tel</a>
        <a id="ftp" href="ftp://example.com/file" target="_blank">ftp</a>
        <a id="nohref" target="_blank"><span id="inner">no address</span></a>
        <script>
          window.clickLink = function (id, init) {
            var options = Object.assign({ bubbles: true, cancelable: true, composed: true, button: 0 }, init || {});
            var event = new MouseEvent("click", options);
            document.getElementById(id).dispatchEvent(event);
            return event.defaultPrevented;
          };
        </script>)html";

    TEST_F(QtCommandChannelTest, NewWindowLinkClicksAreCancelledAndOpenNothing)
    {
        server.add_html("/links.html", LINKS_PAGE);
        server.add_html("/next.html", "<title>next</title>");
        ASSERT_TRUE(platform->create_webview_window(settings_for("main", "/links.html")).ok());
        ASSERT_TRUE(saw_title("links"));
        ASSERT_TRUE(platform
                        ->eval_in_webview("main",
                            "var r = [clickLink('blank'), clickLink('blank-mail'), clickLink('tel', {ctrlKey: true}),"
                            " clickLink('blank', {altKey: true}), clickLink('ftp'), clickLink('inner'),"
                            " clickLink('blank', {button: 1})];"
                            "document.title = 'clicked:' + r.join(',');")
                        .ok());
        // Alt-clicks, other buttons, other schemes and links without an address are left to the page.
        EXPECT_TRUE(saw_title("clicked:true,true,true,false,false,false,false"));
        ASSERT_TRUE(platform->eval_in_webview("main", "document.title = 'settled'").ok());
        ASSERT_TRUE(saw_title("settled"));
        EXPECT_EQ(std::count(navigations.begin(), navigations.end(), "/blank"), 0);

        ASSERT_TRUE(
            platform->eval_in_webview("main", "clickLink('plain', {shiftKey: true}) && (document.title = 'shift')")
                .ok());
        ASSERT_TRUE(saw_title("shift"));
        ASSERT_TRUE(platform->eval_in_webview("main", "clickLink('plain')").ok());
        EXPECT_TRUE(saw_title("next"));
        EXPECT_EQ(platform->webview_url("main")->path, "/next.html");
        EXPECT_EQ(other_top_level_windows(), 0);
    }

    TEST_F(QtCommandChannelTest, AlertShowsNothingConfirmFailsAndOpenStillReachesTheHook)
    {
        server.add_html("/page.html", "<title>page</title>");
        ASSERT_TRUE(platform->create_webview_window(settings_for("main", "/page.html")).ok());
        ASSERT_TRUE(saw_title("page"));
        ASSERT_TRUE(platform
                        ->eval_in_webview("main",
                            "var back = window.alert('hello there');"
                            "var answer = window.confirm('sure?');"
                            "document.title = 'alerted:' + (back === undefined) + ':' + (answer instanceof Promise);"
                            "answer.then(function (v) { document.title = 'confirm resolved ' + v; },"
                            " function (e) { document.title = 'confirm:' + encodeURIComponent(e); });")
                        .ok());
        EXPECT_TRUE(saw_title("alerted:true:true"));
        auto const refusal = reported("confirm:");
        ASSERT_TRUE(refusal);
        EXPECT_EQ(*refusal, "Command plugin:dialog|message not allowed by ACL");
        EXPECT_EQ(other_top_level_windows(), 0);

        ASSERT_TRUE(platform->eval_in_webview("main", "window.open('https://example.com/opened')").ok());
        ASSERT_TRUE(wait_until([&] { return !new_windows.empty(); }));
        EXPECT_EQ(new_windows.front(), "https://example.com/opened");
    }

}
}
