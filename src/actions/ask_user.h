#pragma once

#include "actions/action.h"
#include "support/result.h"

#include <string_view>

// Asking the user a question of ours: in a turn of the question gate, with the buttons "Allow" and
// "Don't allow".
namespace vaxo::actions {

inline constexpr std::string_view ALLOW_LABEL = "Allow";
inline constexpr std::string_view DONT_ALLOW_LABEL = "Don't allow";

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

}
