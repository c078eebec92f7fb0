#pragma once

#include "platform/platform.h"
#include "shell/app_state.h"

#include <string_view>

namespace vaxo::shell {

inline constexpr std::string_view PERMISSION_TITLE = "Vaxo";

// The question about a permission request that the permission hook left to the web view:
// "<origin> wants to <what>.", "Allow" or "Don't allow", Return refusing; it closes unanswered once
// the request has gone.
platform::MessageDialog permission_dialog(platform::PermissionQuestion const& question);

// Both windows' question hook, on the UI thread, which must not wait: the question is asked on a
// request thread (AppState::action_threads), in its turn among the program's questions (so input
// actions wait for it as for any other), and the answer goes into the request's reply. A request
// that has gone by the time its turn comes is not asked about. Closing the box refuses, and so does
// the program when no request thread takes the question; no answer at all (the event loop has
// ended) leaves the request to go with its page.
void on_permission_question(AppState& state, platform::PermissionQuestion question);

// Sets the permission hook and the question hook of a window.
void set_permission_hooks(AppState& state, platform::WindowHooks& hooks);

}
