#pragma once

#include "actions/action.h"
#include "support/result.h"

#include <functional>
#include <optional>
#include <string_view>

namespace vaxo::actions {

inline constexpr std::string_view CONSENT_TITLE = "Let Vaxo use this PC?";
inline constexpr std::string_view CONSENT_MESSAGE
    = "Vaxo would like to use this computer for you: open apps and websites, type, take screenshots when you ask, "
      "check your PC, and find, read and create files in your own folders.\n\n"
      "Anything else (a PowerShell command) is shown to you first, every time.\n\n"
      "You can switch this off any time: right-click Vaxo's tray icon and untick \"Let Vaxo use this PC\".";
inline constexpr std::string_view ALLOW_LABEL = "Allow";
inline constexpr std::string_view DONT_ALLOW_LABEL = "Don't allow";
inline constexpr std::string_view DENIED = "denied";

// Shows the question (its title, text and any quote) with the buttons "Allow" and "Don't allow",
// and blocks the calling thread (a request thread, never the UI thread) until the user answers.
// It waits first for its turn among the questions (QuestionGate): one question is on the screen at
// a time, and while it is, no action synthesises input. True only for "Allow"; "Don't allow" and a
// box closed without a button are false. When no answer can ever come (the event loop has ended)
// it returns false and marks the request unanswerable, so its worker ends without a reply. Fails
// with TOO_MANY_REQUESTS, showing nothing, when the gate lets no more wait.
Result<bool> ask_user(ActionContext& context, platform::MessageDialog question);

// The same for a caller that already holds its question turn, so that it can look again, once its
// turn has come, whether the question is still needed. Only a granted turn exists.
bool ask_in_turn(ActionContext& context, platform::MessageDialog question, QuestionGate::QuestionTurn const& turn);

// What a request that waited for the consent answer does with it, on the thread it is resumed on:
// its own copy of the context, and no error, DENIED or TOO_MANY_REQUESTS.
using ConsentWaiter = std::function<void(ActionContext&, Status)>;

// The first step of every request. With consent on it passes at once. Otherwise the first request
// asks, stores the answer and passes or fails with DENIED on a refusal; a request that comes while
// that question is open waits for its answer, holding no thread, and `when_answered` goes on with it
// later, on another request thread. Fails with TOO_MANY_REQUESTS, asking nothing, when the question
// cannot be asked or too many wait for it. None when the caller stops here: it waits, or no answer
// can ever come (the request is then marked unanswerable, and so are those that waited).
std::optional<Status> consent_gate(ActionContext& context, ConsentWaiter const& when_answered);

}
