#pragma once

#include "actions/action.h"

#include <string>
#include <string_view>

namespace vaxo::actions {

inline constexpr std::string_view REPLY_PREFIX = "window.__pcDone&&window.__pcDone(";

// The "pc" title command, on the UI thread: parses the argument as one JSON value (only JSON white
// space around it) and runs action_worker on a detached request thread of its own (a new one, or
// one that an earlier request has left idle); returns at once.
// An argument that is not JSON starts nothing and gets no reply. Requests are neither queued nor
// limited. The context's platform, consent and thread counter must outlive the request thread
// (see ActionContext). A thread that cannot be started ends the program.
void on_pc_command(ActionContext context, std::string_view argument);

// The body of a request thread: runs the request and hands the reply script to the requesting
// window's web view, unless a dialog could never deliver its answer. Never throws.
void action_worker(ActionContext context, std::string id, ActionRequest request);

// "window.__pcDone&&window.__pcDone(<id literal>,<result>)", both printed compactly as JSON.
std::string reply_script(std::string_view id, Json const& result);

}
