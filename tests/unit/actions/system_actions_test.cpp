#include "actions/dispatch.h"
#include "actions/system_actions.h"

#include "action_test_support.h"
#include "script_action_fixture.h"

#include <gtest/gtest.h>

namespace vaxo::actions {

namespace {

    // An 8 × 8 JPEG, as the screenshot script would print it.
    constexpr std::string_view SMALL_JPEG_BASE64
        = "/9j/4AAQSkZJRgABAQEAYABgAAD/2wBDAAkGBwgHBgkIBwgKCgkLDRYPDQwMDRsUFRAWIB0iIiAdHx8kKDQsJCYxJx8fLT0tMTU3"
          "Ojo6Iys/RD84QzQ5Ojf/2wBDAQoKCg0MDRoPDxo3JR8lNzc3Nzc3Nzc3Nzc3Nzc3Nzc3Nzc3Nzc3Nzc3Nzc3Nzc3Nzc3Nzc3Nzc3"
          "Nzc3Nzc3Nzf/wAARCAAIAAgDASIAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAAAgEDAwIEAwUF"
          "BAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAkM2JyggkKFhcYGRolJicoKSo0NTY3ODk6Q0RFRkdISUpTVFVW"
          "V1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKTlJWWl5iZmqKjpKWmp6ipqrKztLW2t7i5usLDxMXGx8jJytLT1NXW19jZ2uHi"
          "4+Tl5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAAAAAAECAwQFBgcICQoL/8QAtREAAgECBAQDBAcFBAQAAQJ3AAEC"
          "AxEEBSExBhJBUQdhcRMiMoEIFEKRobHBCSMzUvAVYnLRChYkNOEl8RcYGRomJygpKjU2Nzg5OkNERUZHSElKU1RVVldYWVpjZGVm"
          "Z2hpanN0dXZ3eHl6goOEhYaHiImKkpOUlZaXmJmaoqOkpaanqKmqsrO0tba3uLm6wsPExcbHyMnK0tPU1dbX2Nna4uPk5ebn6Onq"
          "8vP09fb3+Pn6/9oADAMBAAIRAxEAPwCloXg77v7v9KKKK4cTj6/tHqa5LmmJ+qR94//Z";

}

TEST(OpenUrl, OpensOnlyWebLinksUpTo2000Bytes)
{
    std::string const site = "https://example.com/";
    struct Case {
        char const* name;
        std::string url;
        bool opened;
    };
    Case const cases[] = {
        { "https", "https://example.com/a b?q=1", true },
        { "http", "http://localhost:8080", true },
        { "only the scheme", "https://", false },
        { "no host", "https:///etc/passwd", false },
        { "exactly 2000 bytes", site + repeat("a", 2000 - site.size()), true },
        { "2000 bytes of two-byte letters", site + repeat("\xC3\xA9", (2000 - site.size()) / 2), true },
        { "2001 bytes", site + repeat("a", 2001 - site.size()), false },
        { "1000 two-byte letters", "https://" + repeat("\xC3\xA9", 1000), false },
        { "capital scheme", "HTTPS://example.com", false },
        { "mixed case scheme", "Https://example.com", false },
        { "blanks before", "  https://example.com", false },
        { "file", "file:///C:/Windows/System32/cmd.exe", false },
        { "mail", "mailto:a@b.c", false },
        { "no slashes", "https:example.com", false },
        { "empty", "", false },
        { "control character first", "\x01https://example.com", false },
        { "right-to-left mark first", "\xE2\x80\x8Fhttps://example.com", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakePlatform platform;
        testing::ActionState state;
        ActionContext context = state.context(platform.parts());
        auto const outcome = from_json<action_open_url>(context, with_member("open_url", "url", c.url));
        if (c.opened) {
            EXPECT_EQ(reply(outcome), print_json(ok_text("opened " + c.url)));
            EXPECT_EQ(platform.opener.opened, std::vector<std::string> { c.url });
            continue;
        }
        EXPECT_EQ(reply(outcome), R"({"error":"only web links (https://…) can be opened","ok":false})");
        EXPECT_TRUE(platform.opener.opened.empty());
    }
}

TEST(OpenUrl, RefusesMembersOfOtherTypesAndPassesTheShellsError)
{
    testing::FakePlatform platform;
    testing::ActionState state;
    ActionContext context = state.context(platform.parts());
    for (auto const& url : { Json(42), Json::array({ "https://example.com" }), Json(nullptr) }) {
        SCOPED_TRACE(url.dump());
        EXPECT_FALSE(from_json<action_open_url>(context, with_member("open_url", "url", url)));
    }
    EXPECT_TRUE(platform.opener.opened.empty());

    platform.opener.fail_shell = true;
    EXPECT_EQ(reply(from_json<action_open_url>(context, with_member("open_url", "url", "https://example.com"))),
        R"({"error":"shell failed","ok":false})");
}

TEST_F(ScriptActionTest, SystemActionsHandTheirScriptAndValuesOverWhole)
{
    std::string const report = "Windows: Microsoft Windows 11 Pro (10.0.22631)\nComputer: DESK";
    WholeRunCase const cases[] = {
        { "alias", from_json<action_open_app>, Json { { "a", "open_app" }, { "name", " Edge " } }, OPEN_APP_SCRIPT,
            Json { { "VAXO_TARGET", "msedge" }, { "VAXO_NAME", " Edge " } }, "opened  Edge ",
            R"({"ok":true,"text":"opened  Edge"})" },
        { "own name", from_json<action_open_app>, Json { { "a", "open_app" }, { "name", "Tom's Notes & More" } },
            OPEN_APP_SCRIPT, Json { { "VAXO_TARGET", "tom's notes & more" }, { "VAXO_NAME", "Tom's Notes & More" } },
            "opened Tom's Notes & More", R"({"ok":true,"text":"opened Tom's Notes & More"})" },
        { "info", from_json<action_info>, Json { { "a", "info" }, { "name", "ignored" } }, INFO_SCRIPT, Json::object(),
            report, print_json(ok_text(report)) },
    };
    for (auto const& c : cases)
        expect_whole_run(c);
}

TEST_F(ScriptActionTest, SystemRepliesFollowTheOutput)
{
    ReplyCase const cases[] = {
        { "no such app", from_json<action_open_app>, R"({"a":"open_app","name":"  Zed "})", "NOTFOUND", "",
            R"({"error":"couldn't find an app called   Zed ","ok":false})" },
        { "marker after other output", from_json<action_open_app>, R"({"a":"open_app","name":"zed"})", "x\nNOTFOUND",
            "", R"({"error":"couldn't find an app called zed","ok":false})" },
        { "bad name", from_json<action_open_app>, R"({"a":"open_app","name":"cmd.exe"})", "opened", "",
            R"({"error":"I can only open apps by their name","ok":false})" },
        { "long report", from_json<action_info>, R"({"a":"info"})", repeat("r", 4001), "",
            print_json(ok_text(repeat("r", 4000) + "\xE2\x80\xA6 (cut short)")) },
        { "empty report", from_json<action_info>, R"({"a":"info"})", "", "", R"({"ok":true,"text":""})" },
    };
    for (auto const& c : cases)
        expect_reply(c);
}

TEST_F(ScriptActionTest, ScreenshotRestoresAVisibleOrbWhateverTheCaptureGives)
{
    std::string const jpeg(SMALL_JPEG_BASE64);
    struct Case {
        char const* name;
        std::string out;
        std::string err;
        std::string reply;
    };
    Case const cases[] = {
        { "a JPEG", jpeg, "",
            R"({"image":"data:image/jpeg;base64,)" + jpeg + R"(","ok":true,"text":"screenshot taken"})" },
        { "99 characters", repeat("A", 99), "",
            R"({"error":"the screenshot didn't work: )" + repeat("A", 99) + R"(","ok":false})" },
        { "an error after the image", jpeg, "Exception: access denied",
            print_json(action_result(
                make_error("the screenshot didn't work: " + jpeg.substr(0, 300) + "\xE2\x80\xA6 (cut short)"))) },
        { "nothing", "", "", R"({"error":"the screenshot didn't work: ","ok":false})" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(record_file());
        fake.windows.changes.clear();
        answer(c.out, c.err);
        auto context = this->context();
        EXPECT_EQ(
            reply(carried_out(context, from_json<action_screenshot>(context, *parse_json(R"({"a":"screenshot"})")))),
            c.reply);
        auto const received = runs();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0]["script"], std::string(SCRIPT_PREFIX) + std::string(SCREENSHOT_SCRIPT));
        EXPECT_EQ(received[0]["env"], Json::object());
        ASSERT_EQ(fake.windows.changes.size(), 2u);
        EXPECT_FALSE(fake.windows.changes[0].visible);
        EXPECT_TRUE(fake.windows.changes[1].visible);
        EXPECT_GE(fake.windows.changes[1].at - fake.windows.changes[0].at, std::chrono::milliseconds(350));
        EXPECT_TRUE(fake.windows.window("orb").visible);
    }
}

TEST_F(ScriptActionTest, ScreenshotLeavesAHiddenOrbHidden)
{
    answer(std::string(SMALL_JPEG_BASE64));
    (void)fake.windows.window_hide("orb");
    fake.windows.changes.clear();
    auto context = this->context();
    EXPECT_TRUE(carried_out(context, from_json<action_screenshot>(context, Json::object())));
    ASSERT_EQ(fake.windows.changes.size(), 1u);
    EXPECT_FALSE(fake.windows.changes[0].visible);
    EXPECT_FALSE(fake.windows.window("orb").visible);
}

TEST_F(ScriptActionTest, ScreenshotWithoutItsWindowStillCaptures)
{
    answer(std::string(SMALL_JPEG_BASE64));
    auto context = ActionState::context({ fake.windows, fake.application, fake.opener, fake.folders }, "gone");
    EXPECT_TRUE(carried_out(context, from_json<action_screenshot>(context, Json::object())));
    EXPECT_EQ(runs().size(), 1u);
    EXPECT_TRUE(fake.windows.window("orb").visible);
}

TEST_F(ScriptActionTest, ScreenshotRestoresTheOrbAfterATimeOut)
{
    standin.mode("sleep");
    auto context = this->context();
    auto const screenshot = ActionStep::input([&](InputTurn const& turn) {
        return take_screenshot(context, ScriptRun { SCREENSHOT_SCRIPT, {}, 1 }, turn);
    });
    EXPECT_EQ(reply(carried_out(context, screenshot)), R"({"error":"stopped after 1 seconds","ok":false})");
    EXPECT_TRUE(fake.windows.window("orb").visible);
    ASSERT_EQ(fake.windows.changes.size(), 2u);
    EXPECT_TRUE(fake.windows.changes[1].visible);
}

TEST_F(ScriptActionTest, SystemActionsPassAMissingPowerShell)
{
    standin.hide();
    Action const actions[] = { from_json<action_open_app>, from_json<action_info>, from_json<action_screenshot> };
    for (auto const action : actions) {
        auto context = this->context();
        auto const outcome = carried_out(context, action(context, *parse_json(R"({"name":"edge"})")));
        ASSERT_FALSE(outcome);
        EXPECT_TRUE(outcome.message().starts_with("couldn't start PowerShell: ")) << outcome.message();
    }
    EXPECT_TRUE(fake.windows.window("orb").visible);
}

}
