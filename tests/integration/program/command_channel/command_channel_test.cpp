#include "file_text.h"
#include "test_session.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vaxo::testing {
namespace {

    // Both windows' pages try every way out the framework's scripts guard, then report what happened.
    constexpr char const* PROBE_PAGE = R"html(<!doctype html>
<meta charset="utf-8">
<title>probe</title>
<script src="/report.js"></script>
<a id="blank" href="https://example.com/blank-link" target="_blank">blank</a>
<a id="mail" href="mailto:someone@example.com" target="_blank">mail</a>
<a id="ctrl" href="https://example.com/ctrl-link">ctrl</a>
<script>
  function click(id, init) {
    var event = new MouseEvent("click", Object.assign({ bubbles: true, cancelable: true, button: 0 }, init || {}));
    document.getElementById(id).dispatchEvent(event);
    return event.defaultPrevented;
  }
  (async function () {
    var report = { event: "probe" };
    try {
      await window.__VAXO_INTERNALS__.invoke("plugin:opener|open_url", { url: "https://example.com/invoked" });
      report.invoke = "resolved";
    } catch (error) {
      report.invoke = error;
    }
    report.blank = click("blank");
    report.mail = click("mail");
    report.ctrl = click("ctrl", { ctrlKey: true });
    report.alert = window.alert("nothing to see") === undefined;
    try {
      await window.confirm("sure?");
      report.confirm = "resolved";
    } catch (error) {
      report.confirm = error;
    }
    await vaxoReport(report);
    if (location.pathname === "/")
      window.open("https://example.com/opened-by-window-open");
  })();
</script>
)html";

    TEST(CommandChannel, PagesOfBothWindowsAreRefusedAndOpenNothingButWindowOpenReachesTheBrowser)
    {
        TestSession session;
        auto const bin = session.root() / "bin";
        auto const opened = session.root() / "opened.log";
        write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + opened.string() + "'\n");
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        session.prepend_path(bin);
        session.unset_env("BROWSER");
        session.unset_env("DEFAULT_BROWSER");
        session.set_page("index.html", PROBE_PAGE);
        session.set_page("app.html", PROBE_PAGE);
        session.start_page_server();

        auto vaxo = session.launch_vaxo();
        for (auto const* page : { "/", "/app.html" }) {
            SCOPED_TRACE(page);
            auto const report = session.wait_for_report(
                [&](nlohmann::json const& r) { return r.value("event", "") == "probe" && r.value("page", "") == page; },
                vaxo.get());
            ASSERT_TRUE(report) << vaxo->stderr_text();
            EXPECT_EQ(report->value("invoke", ""), "Command plugin:opener|open_url not allowed by ACL");
            EXPECT_TRUE(report->value("blank", false));
            EXPECT_TRUE(report->value("mail", false));
            EXPECT_TRUE(report->value("ctrl", false));
            EXPECT_TRUE(report->value("alert", false));
            EXPECT_EQ(report->value("confirm", ""), "Command plugin:dialog|message not allowed by ACL");
        }

        // window.open is no command: the new-window hook hands the address to the default browser.
        ASSERT_TRUE(TestSession::wait_until([&] {
            return read_file(opened).find("https://example.com/opened-by-window-open\n") != std::string::npos;
        })) << vaxo->stderr_text();
        // The refused calls and the cancelled links reached no opener.
        EXPECT_EQ(read_file(opened), "https://example.com/opened-by-window-open\n");
        EXPECT_TRUE(vaxo->running());
    }

}
}
