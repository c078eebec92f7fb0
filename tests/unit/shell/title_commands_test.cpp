#include "shell/title_commands.h"

#include "shell/main_window.h"
#include "shell/recordings.h"
#include "shell_test_support.h"

namespace vaxo::shell {

using testing::make_url;

TEST(TitleCommandParsing, SplitsAtTheFirstTwoColonsAfterThePrefix)
{
    struct Case {
        std::string_view title;
        std::optional<TitleCommand> expected;
    };
    Case const cases[] = {
        { "vaxo-orb:x:big", TitleCommand { "x", "big", "" } },
        { "vaxo-orb::big", TitleCommand { "", "big", "" } },
        { "vaxo-orb:x:big:", TitleCommand { "x", "big", "" } },
        { "vaxo-orb:x:big:arg", TitleCommand { "x", "big", "arg" } },
        { R"(vaxo-orb:7:pc:{"a":"open_url","u":"https://a:b@c:1/"})",
            TitleCommand { "7", "pc", R"({"a":"open_url","u":"https://a:b@c:1/"})" } },
        { "vaxo-orb:x::", TitleCommand { "x", "", "" } },
        { "vaxo-orb:::::", TitleCommand { "", "", "::" } },
        { "vaxo-orb:big", TitleCommand { "big", "", "" } },
        { "vaxo-orb:", TitleCommand { "", "", "" } },
        { "vaxo-orb:x: big ", TitleCommand { "x", " big ", "" } },
        { "VAXO-ORB:x:big", std::nullopt },
        { "vaxo-orb", std::nullopt },
        { "vaxo-orb;x:big", std::nullopt },
        { " vaxo-orb:x:big", std::nullopt },
        { "", std::nullopt },
        { "My page", std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(parse_title_command(c.title), c.expected);
    }
}

class TitleCommands : public testing::ShellTest {
protected:
    TitleCommands()
    {
        add_orb();
        platform.windows.window("orb").size = { 40, 40 };
        platform.windows.window("orb").position = { 940, 4 };
    }
    testing::FakeWindows::Window& orb() { return platform.windows.window("orb"); }
};

TEST_F(TitleCommands, ResizeShowHideAndDragTheOrb)
{
    on_orb_title(state, "vaxo-orb:x:big");
    EXPECT_EQ(orb().size, (platform::PhysicalSize { 380, 440 }));
    EXPECT_EQ(orb().position, (platform::PhysicalPosition { 770, 4 }));

    on_orb_title(state, "vaxo-orb:x:small");
    EXPECT_EQ(orb().size, (platform::PhysicalSize { 40, 40 }));

    on_orb_title(state, "vaxo-orb::big:whatever:else");
    EXPECT_EQ(orb().size, (platform::PhysicalSize { 380, 440 }));

    on_orb_title(state, "vaxo-orb:x:hide");
    EXPECT_FALSE(orb().visible);

    on_orb_title(state, "vaxo-orb:x:show");
    EXPECT_TRUE(orb().visible);
    EXPECT_FALSE(orb().focused);
    EXPECT_EQ(orb().size, (platform::PhysicalSize { 40, 40 }));

    on_orb_title(state, "vaxo-orb:x:drag");
    EXPECT_EQ(orb().drags, 1);
    EXPECT_TRUE(platform.windows.created.empty());
}

TEST_F(TitleCommands, WhatWouldCoverAnOpenQuestionWaitsForItsAnswerAndThenComesInOrder)
{
    on_orb_title(state, "vaxo-orb:x:hide");
    {
        auto const question = state.questions.question();
        ASSERT_TRUE(question);
        // A page that would lay the orb, or the main window, over the question.
        on_orb_title(state, "vaxo-orb:x:show");
        on_orb_title(state, "vaxo-orb:x:big");
        on_orb_title(state, "vaxo-orb:x:drag");
        on_orb_title(state, "vaxo-orb:x:main");
        on_orb_title(state, "vaxo-orb:x:protect:1");
        on_second_instance(state, {}, "/");
        EXPECT_FALSE(orb().visible);
        EXPECT_EQ(orb().size, (platform::PhysicalSize { 40, 40 }));
        EXPECT_FALSE(platform.windows.has_window("main"));
        EXPECT_EQ(orb().drags, 0) << "a drag under a question is dropped";
        // Not a window change: obeyed at once.
        EXPECT_TRUE(orb().content_protected);
        EXPECT_EQ(state.window_changes.waiting(), 4u);
        EXPECT_EQ(platform.application.run_posted(), 0u);
    }
    // Answered: the UI thread makes the changes, in the order the page asked for them.
    EXPECT_EQ(platform.application.run_posted(), 1u);
    EXPECT_TRUE(orb().visible);
    EXPECT_EQ(orb().size, (platform::PhysicalSize { 380, 440 }));
    EXPECT_TRUE(platform.windows.has_window("main"));
    EXPECT_EQ(state.window_changes.waiting(), 0u);
    on_orb_title(state, "vaxo-orb:x:small");
    EXPECT_EQ(orb().size, (platform::PhysicalSize { 40, 40 }));
}

TEST_F(TitleCommands, WindowChangesBeyondWhatMayWaitForAnAnswerAreIgnored)
{
    {
        auto const question = state.questions.question();
        ASSERT_TRUE(question);
        // At the limit, the last one a "big"; one past it, a "small" that would undo it.
        for (std::size_t i = 1; i < MAX_WAITING_WINDOW_CHANGES; ++i)
            on_orb_title(state, "vaxo-orb:x:show");
        on_orb_title(state, "vaxo-orb:x:big");
        EXPECT_EQ(state.window_changes.waiting(), MAX_WAITING_WINDOW_CHANGES);
        on_orb_title(state, "vaxo-orb:x:small");
        EXPECT_EQ(state.window_changes.waiting(), MAX_WAITING_WINDOW_CHANGES);
    }
    platform.application.run_posted();
    EXPECT_EQ(orb().size, (platform::PhysicalSize { 380, 440 }));
}

TEST_F(TitleCommands, ARunForTheMainPageWaitsForTheAnswerWithItsText)
{
    {
        auto const question = state.questions.question();
        ASSERT_TRUE(question);
        on_orb_title(state, R"(vaxo-orb:x:run:"hello")");
        EXPECT_FALSE(platform.windows.has_window("main"));
    }
    platform.application.run_posted();
    ASSERT_TRUE(platform.windows.has_window("main"));
    auto const& scripts = platform.windows.window("main").scripts;
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0], vaxo_run_script(R"("hello")"));
}

TEST_F(TitleCommands, IgnoreUnknownMisspelledAndMalformedTitles)
{
    std::string const huge = "vaxo-orb:x:" + std::string(1 << 20, ':');
    std::string const invalid_utf8 = "vaxo-orb:\xFF:big\xC3";
    for (std::string const title : { "vaxo-orb:big", "vaxo-orb:x:Big", "vaxo-orb:x:BIG", "Vaxo-orb:x:big",
             "vaxo-orb:", "vaxo-orb:x:", "vaxo-orb:x:bigger", "vaxo-orb:x: big", "vaxo-orb:x:hide ", "", "title",
             huge.c_str(), invalid_utf8.c_str() }) {
        SCOPED_TRACE(title.substr(0, 40));
        on_orb_title(state, title);
        EXPECT_EQ(orb().size, (platform::PhysicalSize { 40, 40 }));
        EXPECT_EQ(orb().position, (platform::PhysicalPosition { 940, 4 }));
        EXPECT_TRUE(orb().visible);
        EXPECT_EQ(orb().drags, 0);
        EXPECT_TRUE(orb().scripts.empty());
        EXPECT_TRUE(platform.windows.created.empty());
    }
}

TEST_F(TitleCommands, AreObeyedOnlyOnTheAppPage)
{
    for (auto const& address :
        { testing::frontend(), make_url("https", "other.test", std::nullopt, "/app.html"),
            make_url("http", "vaxo.test", std::nullopt, "/app.html"), make_url("https", "vaxo.test", 8443, "/app.html"),
            make_url("https", "vaxo.test", std::nullopt, "/APP.html"), make_url("about", "", std::nullopt, "blank") }) {
        SCOPED_TRACE(address.text);
        orb().url = address;
        on_orb_title(state, "vaxo-orb:x:big");
        on_orb_title(state, "vaxo-orb:x:main");
        EXPECT_EQ(orb().size, (platform::PhysicalSize { 40, 40 }));
        EXPECT_TRUE(platform.windows.created.empty());
    }
    orb().url.reset();
    on_orb_title(state, "vaxo-orb:x:big");
    EXPECT_EQ(orb().size, (platform::PhysicalSize { 40, 40 }));

    orb().url = make_url("https", "vaxo.test", std::nullopt, "/app");
    on_orb_title(state, "vaxo-orb:x:big");
    EXPECT_EQ(orb().size, (platform::PhysicalSize { 380, 440 }));
}

TEST_F(TitleCommands, ProtectIsOnForExactlyOne)
{
    struct Case {
        char const* argument;
        bool on;
    };
    Case const cases[] = {
        { "1", true },
        { "true", false },
        { "01", false },
        { " 1", false },
        { "", false },
        { "1 ", false },
        { "1:1", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.argument);
        orb().content_protected = !c.on;
        on_orb_title(state, std::string("vaxo-orb:x:protect:") + c.argument);
        EXPECT_EQ(orb().content_protected, c.on);
    }
    orb().content_protected = true;
    on_orb_title(state, "vaxo-orb:x:protect");
    EXPECT_FALSE(orb().content_protected);
}

TEST_F(TitleCommands, MainBringsTheMainWindowForward)
{
    on_orb_title(state, "vaxo-orb:x:main:ignored");
    EXPECT_EQ(platform.windows.created, std::vector<std::string> { "main" });
    EXPECT_TRUE(platform.windows.window("main").focused);
    EXPECT_TRUE(platform.windows.window("main").scripts.empty());
}

TEST_F(TitleCommands, RunHandsAFreshlyPrintedStringToTheMainPage)
{
    struct Case {
        char const* argument;
        char const* literal;
    };
    Case const cases[] = {
        { R"("open the mail")", R"("open the mail")" },
        { R"("\u0041\/b")", R"("A/b")" },
        { R"("a:b:c")", R"("a:b:c")" },
        { R"("")", R"("")" },
        { R"("line\nbreak \"quoted\" \u2028")", "\"line\\nbreak \\\"quoted\\\" \xE2\x80\xA8\"" },
        { R"("</script><script>alert(1)</script>")", R"("</script><script>alert(1)</script>")" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.argument);
        platform.windows.by_label.erase("main");
        on_orb_title(state, std::string("vaxo-orb:x:run:") + c.argument);
        ASSERT_TRUE(platform.windows.has_window("main"));
        EXPECT_TRUE(platform.windows.window("main").focused);
        EXPECT_EQ(platform.windows.window("main").scripts,
            std::vector<std::string> { std::string("(function t(n){if(window.__vaxoRun)window.__vaxoRun(") + c.literal
                + ");else if(n<40)setTimeout(function(){t(n+1)},500);})(0)" });
    }
}

TEST_F(TitleCommands, RunIgnoresAnythingButOneStringLiteral)
{
    for (std::string const argument :
        { "open the mail", "\"", " \"a\"", "\"a\" ", "\"a\"+\"b\"", "\"a\" \"b\"", "\"a\"\"b\"", "\"unterminated",
            "\"bad escape \\q\"", "\"raw \x01 control\"", "\"not UTF-8 \xFF\"", "[\"a\"]", "", "null" }) {
        SCOPED_TRACE(argument);
        on_orb_title(state, "vaxo-orb:x:run:" + argument);
        EXPECT_FALSE(platform.windows.has_window("main"));
    }
}

TEST_F(TitleCommands, RunStopsWhenTheMainWindowCannotBeHad)
{
    platform.windows.fail_create.insert("main");
    on_orb_title(state, R"(vaxo-orb:x:run:"a")");
    EXPECT_FALSE(platform.windows.has_window("main"));
    EXPECT_TRUE(orb().scripts.empty());
}

TEST_F(TitleCommands, HandOffsWithoutTheirReceiversDoNothing)
{
    // "reveal" has nowhere to look without a Videos folder.
    std::string const title = R"(vaxo-orb:x:reveal:"/tmp/a.webm")";
    on_orb_title(state, title);
    EXPECT_TRUE(platform.opener.revealed.empty());
    EXPECT_TRUE(platform.opener.opened_paths.empty());
    EXPECT_TRUE(orb().scripts.empty());
    EXPECT_TRUE(platform.windows.created.empty());

    // With one, the same title reaches the recordings, whose folder opens for a file not saved there.
    platform.folders.known[KnownFolder::videos] = folder / "Videos";
    on_orb_title(state, title);
    EXPECT_TRUE(platform.opener.revealed.empty());
    EXPECT_EQ(
        platform.opener.opened_paths, std::vector<std::string> { (folder / "Videos" / RECORDINGS_FOLDER).string() });
}

TEST_F(TitleCommands, PcRequestIsAnsweredInTheOrb)
{
    state.consent.restore(true);
    orb().url = make_url("https", "other.test", std::nullopt, "/app.html");
    on_orb_title(state, R"(vaxo-orb:x:pc:{"a":"nope","id":"0"})");
    EXPECT_EQ(state.action_threads.running(), 0u);

    orb().url = testing::app_page();
    on_orb_title(state, R"(vaxo-orb:x:pc:{"a":"nope","id":"1"})");
    platform.windows.wait_until([&] { return !platform.windows.window("orb").scripts.empty(); });
    state.action_threads.wait_until_idle();
    EXPECT_EQ(orb().scripts,
        std::vector<std::string> {
            R"(window.__pcDone&&window.__pcDone("1",{"error":"unknown action nope","ok":false}))" });
}

}
