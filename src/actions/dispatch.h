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

// Runs the named action of a request that has passed the consent gate, on the request's own thread,
// and gives its outcome or the PowerShell work that makes it; "unknown action <name>" when no action
// has that name. Blocks for as long as the action's dialog and its work on this thread take.
ActionStep run_action(ActionContext& context, ActionRequest const& request);

}
