#include "actions/system_scripts.h"

#include "support/unicode.h"
#include "support/utf8.h"

#include "action_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace vaxo::actions {

TEST(SystemScripts, HaveTheExactTextsOfTheirFixtures)
{
    ScriptFixture const cases[] = {
        { "open_app.ps1", OPEN_APP_SCRIPT },
        { "info.ps1", INFO_SCRIPT },
        { "screenshot.ps1", SCREENSHOT_SCRIPT },
    };
    expect_scripts_as_in_fixtures(cases);
    EXPECT_TRUE(INFO_SCRIPT.ends_with("\n$o -join \"`n\""));
    EXPECT_NE(SCREENSHOT_SCRIPT.find("[DllImport(\"user32.dll\")]"), std::string_view::npos);
    EXPECT_EQ(info_run().seconds, 40u);
    EXPECT_TRUE(info_run().envs.empty());
    EXPECT_EQ(screenshot_run().script, SCREENSHOT_SCRIPT);
    EXPECT_EQ(screenshot_run().seconds, 40u);
    EXPECT_TRUE(screenshot_run().envs.empty());
}

TEST(AppAliases, HoldEveryNameOnceInItsNormalForm)
{
    std::set<std::string_view> names;
    for (auto const& alias : APP_ALIASES) {
        names.insert(alias.name);
        EXPECT_EQ(alias.name, to_lower(trim(alias.name)));
    }
    EXPECT_EQ(names.size(), APP_ALIASES.size()) << "an app's name is in the table twice";
}

TEST(OpenApp, TurnsNamesIntoTargets)
{
    struct Case {
        char const* name;
        Json app;
        std::string expected; // target, or the error
    };
    Case const cases[] = {
        { "alias", "edge", "msedge" },
        { "alias in capitals", "EDGE", "msedge" },
        { "alias with blanks around", "  Edge \t", "msedge" },
        { "alias of another target", "google", "chrome" },
        { "alias with a blank inside", "Task Manager", "taskmgr" },
        { "protocol alias", "settings", "ms-settings:" },
        { "own name", "Photoshop2024", "photoshop2024" },
        { "own name with allowed signs", "Tom's Notes & C++ - x", "tom's notes & c++ - x" },
        { "letters of other scripts", "Блокнот", "блокнот" },
        { "two bytes", "ab", "ab" },
        { "one two-byte letter", "\xC3\xA9", "\xC3\xA9" },
        { "60 bytes", repeat("a", 60), repeat("a", 60) },
        { "61 bytes", repeat("a", 61), "error" },
        { "30 two-byte letters", repeat("\xC3\xA9", 30), repeat("\xC3\xA9", 30) },
        { "31 two-byte letters", repeat("\xC3\xA9", 31), "error" },
        { "one letter", "a", "error" },
        { "empty", "", "error" },
        { "blanks only", "   ", "error" },
        { "dot", "cmd.exe", "error" },
        { "slash", "c:/windows", "error" },
        { "backslash", "a\\b", "error" },
        { "semicolon", "calc; rm", "error" },
        { "quote", "a\"b", "error" },
        { "control character", "calc\x07", "error" },
        { "right-to-left mark", "calc\xE2\x80\x8F", "error" },
        { "emoji", "calc\xF0\x9F\x98\x80", "error" },
        { "combining mark", "cafe\xCC\x81", "error" },
        { "not a string", 7, "error" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const run = check_open_app(read_request<OpenAppRequest>(with_member("open_app", "name", c.app)));
        if (!run) {
            EXPECT_EQ(run.message(), "I can only open apps by their name");
            EXPECT_EQ(c.expected, "error");
            continue;
        }
        EXPECT_EQ(run->script, OPEN_APP_SCRIPT);
        EXPECT_EQ(run->seconds, 30u);
        ASSERT_EQ(run->envs.size(), 2u);
        EXPECT_EQ(run->envs[0].name, "VAXO_TARGET");
        EXPECT_EQ(run->envs[0].value, c.expected);
        // The app search uses the name exactly as the page gave it.
        EXPECT_EQ(run->envs[1].name, "VAXO_NAME");
        EXPECT_EQ(run->envs[1].value, c.app.get<std::string>());
    }
}

TEST(SystemReplies, TurnOutputsIntoOutcomes)
{
    EXPECT_EQ(reply(open_app_reply(std::string("opened Edge"), "Edge")), R"({"ok":true,"text":"opened Edge"})");
    EXPECT_EQ(reply(open_app_reply(std::string("NOTFOUND"), " Zed ")),
        R"({"error":"couldn't find an app called  Zed ","ok":false})");
    EXPECT_EQ(reply(open_app_reply(std::string("x\nNOTFOUNDy"), "z")),
        R"({"error":"couldn't find an app called z","ok":false})");
    EXPECT_EQ(reply(open_app_reply(make_error("stopped after 30 seconds"), "z")),
        R"({"error":"stopped after 30 seconds","ok":false})");

    EXPECT_EQ(reply(info_reply(std::string())), R"({"ok":true,"text":""})");
    EXPECT_EQ(reply(info_reply(std::string("Windows: 11"))), R"({"ok":true,"text":"Windows: 11"})");
    EXPECT_EQ(reply(info_reply(make_error("couldn't start PowerShell: x"))),
        R"({"error":"couldn't start PowerShell: x","ok":false})");
    auto const long_report = info_reply(repeat("\xF0\x9F\x98\x80", 4001));
    ASSERT_TRUE(long_report);
    EXPECT_EQ(long_report->at("text"), repeat("\xF0\x9F\x98\x80", 4000) + "\xE2\x80\xA6 (cut short)");
}

TEST(Screenshot, AcceptsOnlyBase64OfMoreThan99Bytes)
{
    std::string const base64_100 = repeat("QUJD", 25);
    auto const ok = screenshot_reply(base64_100);
    EXPECT_EQ(
        reply(ok), R"({"image":"data:image/jpeg;base64,)" + base64_100 + R"(","ok":true,"text":"screenshot taken"})");
    EXPECT_EQ(reply(screenshot_reply(base64_100.substr(0, 99))),
        R"({"error":"the screenshot didn't work: )" + base64_100.substr(0, 99) + R"(","ok":false})");
    auto const with_error = screenshot_reply(repeat("QUJD", 100) + "\nException: no screen");
    ASSERT_FALSE(with_error);
    EXPECT_EQ(with_error.message(), "the screenshot didn't work: " + repeat("QUJD", 75) + "\xE2\x80\xA6 (cut short)");
    EXPECT_EQ(reply(screenshot_reply(make_error("stopped after 40 seconds"))),
        R"({"error":"stopped after 40 seconds","ok":false})");
}

}
