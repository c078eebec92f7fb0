#include "shell/speech_listener.h"

#include "file_text.h"
#include "powershell_standin.h"
#include "shell/title_commands.h"
#include "shell_test_support.h"

#include "support/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vaxo::shell {

using testing::eventually;
using testing::process_gone;
using testing::StandinPowerShell;
using testing::write_file;

namespace {

    std::vector<std::string> words(std::size_t count, std::string const& stem)
    {
        std::vector<std::string> list;
        for (std::size_t i = 0; i < count; ++i)
            list.push_back(stem + std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i));
        return list;
    }

    std::string json_of(std::vector<std::string> const& list)
    {
        return print_json(Json(list));
    }

}

TEST(ListenerSettings, ReadsTheArrayFormAndTheObjectForm)
{
    struct Case {
        char const* name;
        std::string argument;
        std::vector<std::string> wake;
        std::vector<std::string> hush = {};
        std::vector<std::string> off = {};
        std::string culture = "en-GB";
        bool dict = false;
    };
    Case const cases[] = {
        { "empty array", "[]", {} },
        { "empty object", "{}", {} },
        { "null", "null", {} },
        { "number", "3", {} },
        { "string", "\"hey vaxo\"", {} },
        { "not JSON", "hey vaxo", {} },
        { "JSON with trailing text", "[\"hey vaxo\"] x", {} },
        { "two bytes are not enough", R"(["hi"])", {} },
        { "three bytes are", R"(["hey"])", { "hey" } },
        { "two letters of three bytes", "[\"\xC3\xA9t\"]", { "\xC3\xA9t" } },
        { "punctuation only", R"(["?!,.-"])", {} },
        { "signs vanish, inner spaces stay", R"(["  Hey,  Va-xo!! it's ME "])", { "Hey  Vaxo it's ME" } },
        { "a tab is not a space", R"(["hey\tvaxo"])", { "heyvaxo" } },
        { "nor a line end", R"(["hey\nvaxo\r\n!"])", { "heyvaxo" } },
        { "nor a no-break space", "[\"hey\xC2\xA0vaxo\"]", { "heyvaxo" } },
        { "digits and other scripts", "[\"\xE4\xBD\xA0\xE5\xA5\xBD 42\"]", { "\xE4\xBD\xA0\xE5\xA5\xBD 42" } },
        { "non-strings skipped", R"([1, null, "hi", true, ["nested"], "hey vaxo", "hey vaxo"])",
            { "hey vaxo", "hey vaxo" } },
        { "array form ignores the rest", R"(["hey"])", { "hey" } },
        { "object form",
            R"({"wake":["hey vaxo"],"hush":["be quiet"],"off":["stop it"],"culture":"en-US","dict":true,"x":1})",
            { "hey vaxo" }, { "be quiet" }, { "stop it" }, "en-US", true },
        { "no wake, hush alone", R"({"hush":["be quiet"]})", {}, { "be quiet" } },
        { "members of other types", R"({"wake":"hey vaxo","hush":{"a":"b"},"off":3})", {} },
        { "underscore dropped", R"({"wake":["hey"],"culture":"en_US"})", { "hey" }, {}, {}, "enUS" },
        { "culture cut at ten", R"({"wake":["hey"],"culture":"abcdefghijkl"})", { "hey" }, {}, {}, "abcdefghij" },
        { "dropped characters do not count", R"({"wake":["hey"],"culture":"a_b_c_d_e_f_g_h_i_j_k"})", { "hey" }, {}, {},
            "abcdefghij" },
        { "culture not a string", R"({"wake":["hey"],"culture":5})", { "hey" } },
        { "culture of no allowed character", "{\"wake\":[\"hey\"],\"culture\":\"_\xC3\xA9 \"}", { "hey" }, {}, {}, "" },
        { "dict as a string", R"({"wake":["hey"],"dict":"true"})", { "hey" } },
        { "dict as a number", R"({"wake":["hey"],"dict":1})", { "hey" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const settings = parse_listener_settings(c.argument);
        EXPECT_EQ(settings.wake, c.wake);
        EXPECT_EQ(settings.hush, c.hush);
        EXPECT_EQ(settings.off, c.off);
        EXPECT_EQ(settings.culture, c.culture);
        EXPECT_EQ(settings.dict, c.dict);
    }
}

TEST(ListenerSettings, PhrasesKeepTheirFirstFortyCharacters)
{
    std::string const fifty(50, 'a');
    std::string const dotted = "a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u.v.w.x.y.z.A.B.C.D.E.F.G.H.I.J.K.L.M.N.O.P";
    std::string const accented = [] {
        std::string text;
        for (int i = 0; i < 45; ++i)
            text += "\xC3\xA9";
        return text;
    }();
    auto const settings = parse_listener_settings(json_of({ fifty, dotted, accented }));
    std::string forty_accented;
    for (int i = 0; i < 40; ++i)
        forty_accented += "\xC3\xA9";
    std::vector<std::string> const expected
        = { std::string(40, 'a'), "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN", forty_accented };
    EXPECT_EQ(settings.wake, expected);
}

TEST(ListenerSettings, LimitsCountAcceptedPhrasesOnly)
{
    auto const wake = words(81, "wake ");
    // Rejected elements between the good ones must not use up the limit.
    Json array = Json::array({ 1, "hi", "!!" });
    for (auto const& word : words(61, "wake "))
        array.push_back(word);
    EXPECT_EQ(parse_listener_settings(print_json(array)).wake, words(60, "wake "));

    Json object;
    object["wake"] = wake;
    object["hush"] = words(31, "hush ");
    object["off"] = words(21, "off ");
    auto const settings = parse_listener_settings(print_json(object));
    EXPECT_EQ(settings.wake, words(80, "wake "));
    EXPECT_EQ(settings.hush, words(30, "hush "));
    EXPECT_EQ(settings.off, words(20, "off "));
}

TEST(ListenerSettings, NextPhraseStopsWhenNothingIsLeft)
{
    Json const array = Json::array({ "hey one", 7, "hey two", "hey three" });
    auto position = array.cbegin();
    std::size_t left = 2;
    EXPECT_EQ(next_phrase(position, array.cend(), left), "hey one");
    EXPECT_EQ(next_phrase(position, array.cend(), left), "hey two");
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(next_phrase(position, array.cend(), left), std::nullopt);
    left = 5;
    EXPECT_EQ(next_phrase(position, array.cend(), left), "hey three");
    EXPECT_EQ(next_phrase(position, array.cend(), left), std::nullopt);
    EXPECT_EQ(phrase_list(nullptr, 5), std::vector<std::string>());
}

TEST(ListenerEnvironment, GivesTheSixVariablesInOrder)
{
    ListenerSettings settings;
    settings.wake = { "hey vaxo", "it's me" };
    settings.off = { "stop" };
    settings.culture = "";
    settings.dict = true;
    auto const env = listener_environment(settings, 4242);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (auto const& pair : env)
        pairs.emplace_back(pair.name, pair.value);
    std::vector<std::pair<std::string, std::string>> const expected = {
        { "VAXO_WAKE", R"(["hey vaxo","it's me"])" },
        { "VAXO_HUSH", "[]" },
        { "VAXO_OFF", R"(["stop"])" },
        { "VAXO_CULTURE", "" },
        { "VAXO_DICT", "1" },
        { "VAXO_PARENT", "4242" },
    };
    EXPECT_EQ(pairs, expected);
}

TEST(HeardScript, PassesTheLineAsAJsonStringLiteral)
{
    EXPECT_EQ(heard_script(R"(HEARD other 0.5 say "hi" \ there)"),
        R"(window.__vaxoHeard&&window.__vaxoHeard("HEARD other 0.5 say \"hi\" \\ there"))");
}

class SpeechListener : public testing::ShellTest {
protected:
    SpeechListener() { add_orb(); }
    ~SpeechListener() override { stop_listener(state.listener); }

    std::vector<std::string> orb_scripts()
    {
        std::lock_guard lock(platform.windows.lock());
        return platform.windows.window("orb").scripts;
    }
    bool orb_heard(std::string const& line)
    {
        auto const scripts = orb_scripts();
        return std::find(scripts.begin(), scripts.end(), heard_script(line)) != scripts.end();
    }
    std::shared_ptr<os::ProcessHandle> listener() { return state.listener.link()->current(); }

    // Starts the stand-in by hand, as "listen" would, for the reader to read.
    os::Child start_child()
    {
        auto command = actions::powershell_command(LISTENER_SCRIPT, {});
        command.stderr_mode = os::Stdio::null;
        auto child = os::spawn_process(command);
        EXPECT_TRUE(child) << child.message();
        return std::move(*child);
    }

    StandinPowerShell standin;
};

TEST_F(SpeechListener, TheReaderPassesEveryNonEmptyLineUntilOneIsNotUtf8)
{
    standin.mode("write");
    std::string const long_line(20000, 'w');
    standin.set("STANDIN_STDOUT",
        "READY en-GB Stand-in\r\n\r\n   \t \r\nsay \"hi\" \\ there \r\n" + long_line
            + "\nHEARD \xFF broken\nHEARD after\n");
    listener_reader(state.listener.link(), start_child());
    std::vector<std::string> const expected = {
        heard_script("READY en-GB Stand-in"),
        heard_script("say \"hi\" \\ there"),
        heard_script(long_line),
    };
    EXPECT_EQ(orb_scripts(), expected);
}

TEST_F(SpeechListener, TheReaderDeliversALastPieceWithoutLineEnd)
{
    standin.mode("write");
    standin.set("STANDIN_STDOUT", "HEARD wake 1 hey\r\nMICERR no device");
    listener_reader(state.listener.link(), start_child());
    std::vector<std::string> const expected = { heard_script("HEARD wake 1 hey"), heard_script("MICERR no device") };
    EXPECT_EQ(orb_scripts(), expected);
}

TEST_F(SpeechListener, ListenStartsTheScriptWithItsVariablesAndFeedsTheOrb)
{
    standin.mode("listener");
    on_listen_command(state.listener, R"({"wake":["hey vaxo"],"hush":["be quiet"],"culture":"en-US","dict":true})");
    auto const child = listener();
    ASSERT_TRUE(child);
    ASSERT_TRUE(eventually([&] { return orb_heard("HEARD wake 0.93 hey vaxo"); }));
    std::vector<std::string> const expected = {
        heard_script("READY en-GB Stand-in recogniser"),
        heard_script(R"(ENV VAXO_WAKE=["hey vaxo"])"),
        heard_script(R"(ENV VAXO_HUSH=["be quiet"])"),
        heard_script("ENV VAXO_OFF=[]"),
        heard_script("ENV VAXO_CULTURE=en-US"),
        heard_script("ENV VAXO_DICT=1"),
        heard_script("ENV VAXO_PARENT=" + std::to_string(getpid())),
        heard_script("HEARD wake 0.93 hey vaxo"),
    };
    EXPECT_EQ(orb_scripts(), expected);

    // The stand-in waits for this process to end; stopping it is the only way out.
    stop_listener(state.listener);
    EXPECT_TRUE(process_gone(static_cast<pid_t>(child->id())));
    EXPECT_FALSE(listener());
    EXPECT_FALSE(orb_heard("HEARD wake 1 after the bad line"));
}

TEST_F(SpeechListener, TheChildGetsTheListenerScript)
{
    standin.mode("echo-script");
    on_listen_command(state.listener, R"(["hey vaxo"])");
    // Every non-empty line of the script comes back, trimmed, in order.
    std::vector<std::string> expected;
    std::string const script = std::string(actions::SCRIPT_PREFIX) + std::string(LISTENER_SCRIPT);
    for (std::size_t start = 0; start < script.size();) {
        auto end = script.find('\n', start);
        if (end == std::string::npos)
            end = script.size();
        if (auto const line = trim(script.substr(start, end - start)); !line.empty())
            expected.push_back(heard_script(line));
        start = end + 1;
    }
    ASSERT_TRUE(eventually([&] { return orb_scripts().size() >= expected.size(); }));
    EXPECT_EQ(orb_scripts(), expected);
}

TEST_F(SpeechListener, AnyListenStopsTheRunningOneFirst)
{
    standin.mode("listener");
    char const* const arguments[] = { "[]", "{}", "null", "3", "\"hey vaxo\"", "not json", R"(["hi"])",
        R"({"hush":["be quiet"]})", R"(["hey vaxo"])" };
    for (auto const* argument : arguments) {
        SCOPED_TRACE(argument);
        on_listen_command(state.listener, R"(["hey vaxo"])");
        auto const first = listener();
        ASSERT_TRUE(first);
        on_listen_command(state.listener, argument);
        EXPECT_TRUE(process_gone(static_cast<pid_t>(first->id())));
        EXPECT_NE(listener(), first);
    }
    // Only the last argument named a wake phrase.
    EXPECT_TRUE(listener());
    stop_listener(state.listener);
    EXPECT_FALSE(listener());
    stop_listener(state.listener);
}

TEST_F(SpeechListener, AMissingProgramLeavesNothingRunning)
{
    standin.hide();
    on_listen_command(state.listener, R"(["hey vaxo"])");
    EXPECT_FALSE(listener());
    EXPECT_TRUE(orb_scripts().empty());
}

TEST_F(SpeechListener, AListenerThatEndedByItselfCannotBeStoppedByItsOldId)
{
    standin.mode("norec");
    // Held until the test has its handle: the reader may otherwise collect it and clear LISTENER first.
    auto const hold = standin.root() / "hold";
    standin.set("STANDIN_HOLD", hold.string());
    on_listen_command(state.listener, R"(["hey vaxo"])");
    auto const child = listener();
    ASSERT_TRUE(child);
    write_file(hold, "");
    ASSERT_TRUE(eventually([&] { return orb_heard("NOREC fr-FR,de-DE"); }));
    // The reader collects the ended child and clears LISTENER; its handle refuses from then on,
    // whoever holds it, so the id can be given to any other process without risk.
    ASSERT_TRUE(eventually([&] { return !listener(); }));
    EXPECT_FALSE(os::stop_process_tree(*child));
    stop_listener(state.listener);
}

TEST_F(SpeechListener, ATitleCommandReachesTheListener)
{
    standin.mode("listener");
    on_orb_title(state, R"(vaxo-orb:x:listen:["hey vaxo"])");
    ASSERT_TRUE(listener());
    EXPECT_TRUE(eventually([&] { return orb_heard("HEARD wake 0.93 hey vaxo"); }));
}

TEST(SpeechListenerLifetime, AReaderOutlivingTheStateNoLongerReachesThePlatform)
{
    StandinPowerShell standin;
    standin.mode("lines");
    std::size_t const total = 200000;
    standin.set("STANDIN_LINES", std::to_string(total));
    testing::FakePlatform platform;
    platform::WindowSettings orb;
    orb.label = "orb";
    ASSERT_TRUE(platform.windows.create_webview_window(orb));
    context::ApplicationContext context;
    std::shared_ptr<os::ProcessHandle> child;
    {
        AppState state(platform.parts(), context);
        on_listen_command(state.listener, R"(["hey vaxo"])");
        child = state.listener.link()->current();
        ASSERT_TRUE(child);
        platform.windows.wait_until([&] { return !platform.windows.window("orb").scripts.empty(); });
    }
    std::size_t const heard_by_then = [&] {
        std::lock_guard lock(platform.windows.lock());
        return platform.windows.window("orb").scripts.size();
    }();
    // The reader reads on to the end of the output and then collects the child: after that the
    // handle refuses.
    ASSERT_TRUE(eventually([&] { return !os::stop_process_tree(*child); }));
    std::lock_guard lock(platform.windows.lock());
    EXPECT_LT(platform.windows.window("orb").scripts.size(), total);
    EXPECT_EQ(platform.windows.window("orb").scripts.size(), heard_by_then);
}

}
