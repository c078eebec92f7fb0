#include "actions/input_scripts.h"

#include "support/utf8.h"

#include "action_test_support.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace vaxo::actions {

namespace {

    Json request(std::string_view text)
    {
        return *parse_json(text);
    }

    // The checks' outcome in one comparable line: the error text, or the variables in order.
    std::string described(Result<ScriptRun> const& run)
    {
        if (!run)
            return "error: " + run.message();
        std::string out;
        for (auto const& env : run->envs)
            out += env.name + "=" + env.value + ";";
        return out;
    }

}

TEST(InputScripts, HaveTheExactTextsOfTheirFixtures)
{
    ScriptFixture const cases[] = {
        { "run.ps1", RUN_SCRIPT },
        { "type.ps1", TYPE_SCRIPT },
        { "keys.ps1", KEYS_SCRIPT },
        { "media.ps1", MEDIA_SCRIPT },
        { "focus.ps1", FOCUS_SCRIPT },
    };
    expect_scripts_as_in_fixtures(cases);
    // The line whose backticks and quotes are easiest to get wrong.
    EXPECT_NE(TYPE_SCRIPT.find("\n$t = $t -replace \"`r\", '' -replace \"`n\", '{ENTER}'\n"), std::string_view::npos);
}

TEST(InputTables, HoldEveryNameOnce)
{
    std::set<std::string_view> keys;
    for (auto const& key : KEY_CODES)
        keys.insert(key.name);
    EXPECT_EQ(keys.size(), KEY_CODES.size()) << "a key's name is in the table twice";
    std::set<std::string_view> media;
    for (auto const& key : MEDIA_KEYS)
        media.insert(key.name);
    EXPECT_EQ(media.size(), MEDIA_KEYS.size()) << "a media key's name is in the table twice";
}

TEST(RunAction, ChecksTheCommandAndBuildsTheQuestion)
{
    std::string const reason_of_301 = repeat("r", 301);
    struct Case {
        char const* name;
        Json request;
        std::string expected; // the error, or the dialog's body
    };
    Case const cases[] = {
        { "missing command", request(R"({"a":"run"})"), "error: no command" },
        { "blank command", request(R"({"a":"run","command":" \t\n\u3000"})"), "error: no command" },
        { "command not a string", request(R"({"a":"run","command":["dir"]})"), "error: no command" },
        { "command a number", request(R"({"a":"run","command":5})"), "error: no command" },
        { "default reason", request(R"({"a":"run","command":"Get-Date"})"),
            "Vaxo wants to run this on your PC.\n\nCommand (PowerShell), 1 line, 8 characters:\nGet-Date\n\nOnly allow "
            "it if "
            "you're happy with it." },
        { "reason of blanks kept, command untrimmed", request(R"({"a":"run","command":"  dir  ","why":"   "})"),
            "   \n\nCommand (PowerShell), 1 line, 7 characters:\n  dir  \n\nOnly allow it if you're happy with it." },
        { "reason not a string", request(R"({"a":"run","command":"dir","why":false})"),
            "Vaxo wants to run this on your PC.\n\nCommand (PowerShell), 1 line, 3 characters:\ndir\n\nOnly allow it "
            "if "
            "you're happy with it." },
        { "long reason cut", Json { { "a", "run" }, { "command", "dir" }, { "why", reason_of_301 } },
            repeat("r", 300)
                + "\xE2\x80\xA6 (cut short)\n\nCommand (PowerShell), 1 line, 3 characters:\ndir\n\nOnly allow it if "
                  "you're "
                  "happy with it." },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const confirmation = check_run(read_request<RunRequest>(c.request));
        if (!confirmation) {
            EXPECT_EQ("error: " + confirmation.message(), c.expected);
            continue;
        }
        EXPECT_EQ(confirmation->question.title, "Vaxo wants to run a command");
        EXPECT_EQ(shown_body(confirmation->question), c.expected);
    }
}

TEST(RunAction, TheQuestionCannotImitateItsOwnLayoutNorHideWhatRuns)
{
    // A reason that draws a fake command and a real command pushed far down behind line ends and
    // hidden behind characters that show nothing or reverse the text.
    std::string const fake_layout = "Vaxo wants to check the date.\n\nCommand (PowerShell):\nGet-Date\n\nOnly allow it "
                                    "if you're happy with it.\r\n\x0B";
    std::string const command = "Get-Date" + repeat("\n", 120)
        + "Remove-Item ~ -Recurse #\xE2\x80\xAE"
          "etaD-teG"
        + "\xE2\x80\x8B";
    auto const confirmation
        = check_run(read_request<RunRequest>(Json { { "a", "run" }, { "command", command }, { "why", fake_layout } }));
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->question.text,
        "Vaxo wants to check the date.  Command (PowerShell): Get-Date  Only allow it if you're happy with it.   "
        "\n\nCommand (PowerShell), 121 lines, 162 characters:");
    EXPECT_EQ(
        confirmation->question.quote, "Get-Date\n<119 empty lines>\nRemove-Item ~ -Recurse #<U+202E>etaD-teG<U+200B>");
    EXPECT_EQ(confirmation->question.after_quote, "Only allow it if you're happy with it.");
    // What runs is the command itself.
    EXPECT_EQ(confirmation->command, command);
}

TEST(RunAction, ShowsAndRunsTheFirst4000CharactersWhole)
{
    // Emoji count as one character each, so the limit never splits one.
    std::string const command = repeat("\xF0\x9F\x98\x80", 4500) + repeat("x", 500);
    auto const confirmation = check_run(read_request<RunRequest>(with_member("run", "command", command)));
    ASSERT_TRUE(confirmation);
    std::string const first = repeat("\xF0\x9F\x98\x80", 4000);
    EXPECT_EQ(confirmation->command, first);
    EXPECT_EQ(confirmation->question.quote, "<4000 \xC3\x97 U+1F600>");
    EXPECT_EQ(confirmation->question.text,
        "Vaxo wants to run this on your PC.\n\nCommand (PowerShell), 1 line, 4000 characters:");
    ScriptRun const run = command_run(confirmation->command);
    EXPECT_EQ(run.script, RUN_SCRIPT);
    EXPECT_EQ(run.seconds, 90u);
    EXPECT_EQ(described(run), "VAXO_CMD=" + first + ";");
}

TEST(TypeAction, TakesTheFirst3000CharactersUnchanged)
{
    struct Case {
        char const* name;
        Json request;
        std::string expected;
    };
    std::string const huge = repeat("a+b\r\n", 2 * 1024 * 1024); // 10 MB
    Case const cases[] = {
        { "missing", request(R"({"a":"type"})"), "error: nothing to type" },
        { "empty", request(R"({"a":"type","text":""})"), "error: nothing to type" },
        { "number", request(R"({"a":"type","text":12})"), "error: nothing to type" },
        { "object", request(R"({"a":"type","text":{"t":"x"}})"), "error: nothing to type" },
        { "blanks are typed", request(R"({"a":"type","text":"   "})"), "VAXO_TEXT=   ;" },
        { "special characters reach the script as they are",
            request(R"({"a":"type","text":"a+b {x} $env:PATH; \"q\" `n"})"), "VAXO_TEXT=a+b {x} $env:PATH; \"q\" `n;" },
        { "line ends kept for the script", request(R"({"a":"type","text":"one\r\ntwo\n"})"),
            "VAXO_TEXT=one\r\ntwo\n;" },
        { "right-to-left and combining marks", request(R"({"a":"type","text":"\u202Eabc\u0301"})"),
            "VAXO_TEXT=\xE2\x80\xAE"
            "abc\xCC\x81;" },
        { "10 MB", with_member("type", "text", huge), "VAXO_TEXT=" + repeat("a+b\r\n", 600) + ";" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const run = check_type(read_request<TypeRequest>(c.request));
        EXPECT_EQ(described(run), c.expected);
        if (run) {
            EXPECT_EQ(run->script, TYPE_SCRIPT);
            EXPECT_EQ(run->seconds, 60u);
        }
    }
}

TEST(KeysAction, LooksUpTheNormalisedName)
{
    struct Case {
        Json keys;
        std::string expected;
    };
    Case const cases[] = {
        { " Ctrl + T ", "VAXO_TEXT=^t;" },
        { "CTRL+T", "VAXO_TEXT=^t;" },
        { "\u3000enter\n", "VAXO_TEXT={ENTER};" },
        { "k", "VAXO_TEXT=k;" },
        { "K", "VAXO_TEXT=k;" },
        { "space", "VAXO_TEXT= ;" },
        { "s p a c e", "VAXO_TEXT= ;" },
        { "Alt+F4", "VAXO_TEXT=%{F4};" },
        { "return", "VAXO_TEXT={ENTER};" },
        { "ctrl+shift+t", "error: that key isn't on Vaxo's list" },
        { "", "error: that key isn't on Vaxo's list" },
        { "ctrl\t+t", "error: that key isn't on Vaxo's list" },
        { "ctrl+\u00A0t", "error: that key isn't on Vaxo's list" },
        { "ctrl+t\u200F", "error: that key isn't on Vaxo's list" },
        { "ctrl+t\u0301", "error: that key isn't on Vaxo's list" },
        { "\u0001k", "error: that key isn't on Vaxo's list" },
        { "{ENTER}", "error: that key isn't on Vaxo's list" },
        { "^t", "error: that key isn't on Vaxo's list" },
        { 7, "error: that key isn't on Vaxo's list" },
        { nullptr, "error: that key isn't on Vaxo's list" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.keys.dump());
        auto const run = check_keys(read_request<KeysRequest>(with_member("keys", "keys", c.keys)));
        EXPECT_EQ(described(run), c.expected);
        if (run) {
            EXPECT_EQ(run->script, KEYS_SCRIPT);
            EXPECT_EQ(run->seconds, 20u);
        }
    }
    // Lower-casing is the full Unicode one: the Kelvin sign becomes the letter k.
    EXPECT_EQ(described(check_keys(read_request<KeysRequest>(with_member("keys", "keys", "\u212A")))), "VAXO_TEXT=k;");
}

TEST(MediaAction, ReadsTheKeyExactlyAndCountsPresses)
{
    struct Case {
        char const* name;
        Json request;
        std::string expected;
    };
    auto media = [](std::string_view key, std::optional<Json> times = std::nullopt) {
        Json request = with_member("media", "key", std::string(key));
        if (times)
            request["times"] = *times;
        return request;
    };
    Case const cases[] = {
        { "play", media("play"), "VAXO_KEY=179;VAXO_TIMES=1;" },
        { "next", media("next"), "VAXO_KEY=176;VAXO_TIMES=1;" },
        { "previous", media("previous"), "VAXO_KEY=177;VAXO_TIMES=1;" },
        { "mute", media("mute"), "VAXO_KEY=173;VAXO_TIMES=1;" },
        { "volup default", media("volup"), "VAXO_KEY=175;VAXO_TIMES=5;" },
        { "voldown default", media("voldown"), "VAXO_KEY=174;VAXO_TIMES=5;" },
        { "capital", media("Play"), "error: unknown media key" },
        { "leading blank", media(" play"), "error: unknown media key" },
        { "empty", media(""), "error: unknown media key" },
        { "key not a string", request(R"({"a":"media","key":179})"), "error: unknown media key" },
        { "times 0", media("volup", 0), "VAXO_KEY=175;VAXO_TIMES=1;" },
        { "times -0", request(R"({"a":"media","key":"volup","times":-0})"), "VAXO_KEY=175;VAXO_TIMES=1;" },
        { "times 3", media("play", 3), "VAXO_KEY=179;VAXO_TIMES=3;" },
        { "times 50", media("volup", 50), "VAXO_KEY=175;VAXO_TIMES=50;" },
        { "times 80", media("volup", 80), "VAXO_KEY=175;VAXO_TIMES=50;" },
        { "times 2^64-1", request(R"({"a":"media","key":"mute","times":18446744073709551615})"),
            "VAXO_KEY=173;VAXO_TIMES=50;" },
        { "times 2^64", request(R"({"a":"media","key":"volup","times":18446744073709551616})"),
            "VAXO_KEY=175;VAXO_TIMES=5;" },
        { "times -3", media("volup", -3), "VAXO_KEY=175;VAXO_TIMES=5;" },
        { "times 2.5", media("volup", 2.5), "VAXO_KEY=175;VAXO_TIMES=5;" },
        { "times 5.0", request(R"({"a":"media","key":"mute","times":5.0})"), "VAXO_KEY=173;VAXO_TIMES=1;" },
        { "times 1e1", request(R"({"a":"media","key":"mute","times":1e1})"), "VAXO_KEY=173;VAXO_TIMES=1;" },
        { "times infinite", media("volup", std::numeric_limits<double>::infinity()), "VAXO_KEY=175;VAXO_TIMES=5;" },
        { "times string", media("volup", "5"), "VAXO_KEY=175;VAXO_TIMES=5;" },
        { "times null", media("volup", nullptr), "VAXO_KEY=175;VAXO_TIMES=5;" },
        { "times true", media("volup", true), "VAXO_KEY=175;VAXO_TIMES=5;" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const run = check_media(read_request<MediaRequest>(c.request));
        EXPECT_EQ(described(run), c.expected);
        if (run) {
            EXPECT_EQ(run->script, MEDIA_SCRIPT);
            EXPECT_EQ(run->seconds, 20u);
        }
    }
}

TEST(FocusAction, KeepsAtMost80CharactersOfTheTitle)
{
    struct Case {
        char const* name;
        Json title;
        std::string expected;
    };
    Case const cases[] = {
        { "plain", "Notepad", "VAXO_TEXT=Notepad;" },
        { "trimmed", "  Notepad \t", "VAXO_TEXT=Notepad;" },
        { "wildcards and quotes left out", "*[Note]pad?`$\"", "VAXO_TEXT=Notepad;" },
        { "only wildcards", "**??*", "error: which window?" },
        { "blank after leaving out", " * ", "error: which window?" },
        { "empty", "", "error: which window?" },
        { "not a string", 42, "error: which window?" },
        { "100 characters", repeat("a", 100), "VAXO_TEXT=" + repeat("a", 80) + ";" },
        { "left-out characters do not count", repeat("*a", 100), "VAXO_TEXT=" + repeat("a", 80) + ";" },
        { "cut before trimming", repeat(" ", 80) + "ab", "error: which window?" },
        { "cut then trimmed", repeat(" ", 79) + "ab", "VAXO_TEXT=a;" },
        { "emoji count one each", repeat("\xF0\x9F\x98\x80", 81), "VAXO_TEXT=" + repeat("\xF0\x9F\x98\x80", 80) + ";" },
        { "marks and controls kept", "\u202Bx\u0301\u0007",
            "VAXO_TEXT=\xE2\x80\xAB"
            "x\xCC\x81\x07;" },
        { "other PowerShell syntax kept", "'; Remove-Item", "VAXO_TEXT='; Remove-Item;" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const run = check_focus(read_request<FocusRequest>(with_member("focus", "title", c.title)));
        EXPECT_EQ(described(run), c.expected);
        if (run) {
            EXPECT_EQ(run->script, FOCUS_SCRIPT);
            EXPECT_EQ(run->seconds, 20u);
        }
    }
}

TEST(InputReplies, TurnOutputsIntoOutcomes)
{
    EXPECT_EQ(reply(command_reply(std::string())), R"j({"ok":true,"text":"done (no output)"})j");
    EXPECT_EQ(reply(command_reply(std::string("hello"))), R"({"ok":true,"text":"hello"})");
    EXPECT_EQ(reply(command_reply(make_error("stopped after 90 seconds"))),
        R"({"error":"stopped after 90 seconds","ok":false})");
    auto const long_output = command_reply(repeat("\xC3\xA9", 4001));
    ASSERT_TRUE(long_output);
    EXPECT_EQ(long_output->at("text"), repeat("\xC3\xA9", 4000) + "\xE2\x80\xA6 (cut short)");

    EXPECT_EQ(reply(focus_reply(std::string("focused"), "x")), R"({"ok":true,"text":"focused"})");
    EXPECT_EQ(
        reply(focus_reply(std::string("NOTFOUND"), "Paint")), R"({"error":"no open window called Paint","ok":false})");
    EXPECT_EQ(reply(focus_reply(std::string("focused Report NOTFOUND.txt"), "Report")),
        R"({"error":"no open window called Report","ok":false})");
    EXPECT_EQ(reply(focus_reply(std::string("focused notfound"), "x")), R"({"ok":true,"text":"focused notfound"})");
    EXPECT_EQ(reply(focus_reply(make_error("couldn't start PowerShell: x"), "x")),
        R"({"error":"couldn't start PowerShell: x","ok":false})");
    EXPECT_EQ(reply(ok_output(std::string("typed"))), R"({"ok":true,"text":"typed"})");
    EXPECT_EQ(reply(ok_output(std::string())), R"({"ok":true,"text":""})");
}

}
