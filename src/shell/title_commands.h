#pragma once

#include "shell/app_state.h"

#include <optional>
#include <string>
#include <string_view>

namespace vaxo::shell {

inline constexpr std::string_view TITLE_PREFIX = "vaxo-orb:";

// A document title of the orb that carries a command: the prefix, a field that is not used, the
// command and its argument, joined by colons. Only the first two colons after the prefix split;
// a missing piece is empty. The views point into the title.
struct TitleCommand {
    std::string_view ignored;
    std::string_view command;
    std::string_view argument;
    bool operator==(TitleCommand const&) const = default;
};

// None when the title does not begin with the prefix (byte for byte, case-sensitive).
std::optional<TitleCommand> parse_title_command(std::string_view title);

// The script that hands a string to the main page's window.__vaxoRun, retrying every 500 ms
// (40 more times) until the page defines it. `literal` is a JSON string literal.
std::string vaxo_run_script(std::string_view literal);

// The orb's document-title hook, on the UI thread. Commands are obeyed only while the orb shows
// the app page on the configured origin; everything else is ignored without a reply.
void on_orb_title(AppState& state, std::string const& title);

}
