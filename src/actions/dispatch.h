#pragma once

#include "actions/action.h"

#include <array>
#include <string_view>

namespace vaxo::actions {

// The actions a page may name in "a", matched exactly, byte for byte.
inline constexpr auto ACTION_NAMES = std::to_array<std::string_view>({
    "run",
    "type",
    "keys",
    "media",
    "focus",
    "open_url",
    "open_app",
    "info",
    "screenshot",
    "find",
    "read",
    "open_path",
    "write_file",
    "append_file",
    "create_file",
    "create_folder",
});

// Handles one request on its own thread: passes the consent gate (asking when consent is off), then
// runs the named action and gives its outcome; "unknown action <name>" when no action has that name.
// Blocks for as long as the dialogs and the action take.
ActionOutcome run_action(ActionContext& context, ActionRequest const& request);

}
