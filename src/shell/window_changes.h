#pragma once

#include "actions/question_gate.h"

#include <cstddef>
#include <deque>
#include <functional>

namespace vaxo::shell {

struct AppState;

// At most this many window changes wait for the user to answer a question; while they wait, more are
// ignored, as a title command that cannot be obeyed is. A page has use for a handful in a row (show,
// big, run), and each waiting "run" keeps its text, which the engine keeps to a few thousand
// characters.
inline constexpr std::size_t MAX_WAITING_WINDOW_CHANGES = 64;

// Changes to Vaxo's own windows that a page or a later launch asks for (show, move, resize or raise
// the orb or the main window). None of them may cover a question of ours: while one is open or waits
// to open, they wait, in order, and are made once every question has been answered, as input waits.
// UI thread only.
class WindowChanges {
public:
    using Change = std::function<void(AppState&)>;

    // The questions that changes wait for are those of `questions`.
    explicit WindowChanges(actions::QuestionGate& questions)
        : m_questions(questions)
    {
    }

    // Makes the change now when no question is open or waiting and no change waits before it, else
    // keeps it for later; drops it when MAX_WAITING_WINDOW_CHANGES wait.
    void make(AppState& state, Change change);
    // Whether a change asked for now would be made now.
    bool may_change_now() const;
    // Makes the changes that waited, in order, for as long as no new question has come.
    void make_waiting(AppState& state);
    std::size_t waiting() const { return m_waiting.size(); }

private:
    actions::QuestionGate& m_questions;
    std::deque<Change> m_waiting;
};

}
