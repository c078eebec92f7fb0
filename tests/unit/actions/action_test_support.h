#pragma once

#include "actions/action.h"
#include "support/utf8.h"

#include "file_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>

namespace vaxo::actions {

// The reply the page would get for an outcome, printed as it is sent.
inline std::string reply(ActionOutcome const& outcome)
{
    return print_json(action_result(outcome));
}

// The outcome of an action's step, its PowerShell work carried out in its turn: on the calling
// thread when the turn is free, else on a request thread once it comes, while this thread waits (a
// test's thread has one to spare).
inline ActionOutcome carried_out(ActionContext& context, ActionStep const& step)
{
    if (auto const* outcome = step.outcome())
        return *outcome;
    std::promise<ActionOutcome> done;
    auto result = done.get_future();
    bool taken = false;
    if (auto const* work = step.powershell_work())
        taken = context.powershell.run([&done, work](PowerShellTurn turn) { done.set_value((*work)(turn)); });
    else if (auto const* input = step.input_work())
        taken = context.powershell.run_input([&done, input](InputTurn turn) { done.set_value((*input)(turn)); });
    if (!taken)
        return make_error(TOO_MANY_REQUESTS);
    return result.get();
}

// The text of an ok reply, or of an error; each fails the test when the outcome is the other kind.
inline std::string ok(ActionOutcome const& outcome)
{
    EXPECT_TRUE(outcome) << outcome.message();
    if (!outcome)
        return {};
    EXPECT_EQ(outcome->at("ok"), true);
    return outcome->at("text").get<std::string>();
}

inline std::string error(ActionOutcome const& outcome)
{
    EXPECT_FALSE(outcome) << print_json(outcome.value());
    if (outcome)
        return {};
    return outcome.message();
}

inline std::string repeat(std::string_view piece, std::size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// {"a": action, key: value}
inline Json with_member(std::string_view action, std::string_view key, Json value)
{
    Json request = Json::object();
    request["a"] = std::string(action);
    request[std::string(key)] = std::move(value);
    return request;
}

// A question's text, quote and closing line as the user reads them, one after the other.
inline std::string shown_body(platform::MessageDialog const& dialog)
{
    if (!dialog.quote)
        return dialog.text;
    return dialog.text + "\n" + *dialog.quote + "\n\n" + dialog.after_quote;
}

// A script constant and the file of tests/unit/actions/scripts that holds its exact text, as
// PowerShell receives it: lines joined by bare "\n", no line end after the last line. The file, as
// text files do, ends with one line end more.
struct ScriptFixture {
    char const* file;
    std::string_view script;
};

template<std::size_t N> void expect_scripts_as_in_fixtures(ScriptFixture const (&cases)[N])
{
    for (auto const& c : cases) {
        SCOPED_TRACE(c.file);
        std::string const fixture
            = testing::read_file(std::filesystem::path(VAXO_TESTS_FOLDER) / "unit/actions/scripts" / c.file);
        ASSERT_TRUE(fixture.ends_with('\n')) << "no such fixture, or one without its last line end";
        EXPECT_EQ(c.script, std::string_view(fixture).substr(0, fixture.size() - 1));
        EXPECT_FALSE(c.script.ends_with('\n'));
        EXPECT_EQ(c.script.find('\r'), std::string_view::npos);
    }
}

}
