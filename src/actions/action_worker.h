#pragma once

#include "actions/action.h"
#include "actions/action_threads.h"

#include <string>
#include <string_view>

namespace vaxo::actions {

// The page function that takes the replies: window.__pcDone(id, result).
inline constexpr std::string_view REPLY_FUNCTION = "__pcDone";
// Followed by the system's text. Only this request goes without an answer to what it asked for.
inline constexpr std::string_view NO_THREAD_PREFIX = "couldn't start a thread for that request: ";

// The "pc" title command, on the UI thread: parses the argument as one JSON value (only JSON white
// space around it) and runs action_worker on one of the request threads; returns at once.
// An argument that is not JSON starts nothing and gets no reply. A request for which no thread can
// be had, because MAX_REQUEST_THREADS run and MAX_WAITING_REQUESTS wait or because the system
// cannot start one, is answered at once with an error. The context's platform, consent, gate and
// slots and the threads must outlive the request (see ActionContext).
void on_pc_command(ActionThreads& threads, ActionContext context, std::string_view argument);

// The body of a request thread: passes the consent gate, runs the request's action and hands the
// reply script to the requesting window's web view, unless a dialog could never deliver its answer.
// What waits for the consent answer or for a PowerShell turn gives the thread back and is replied to
// later, from another request thread. Never throws.
void action_worker(ActionContext context, std::string id, ActionRequest request);

// "window.__pcDone&&window.__pcDone(<id literal>,<result>)", both printed compactly as JSON.
std::string reply_script(std::string_view id, Json const& result);

}
