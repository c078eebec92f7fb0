#include "shell/window_changes.h"

namespace vaxo::shell {

void WindowChanges::make(AppState& state, Change change)
{
    if (may_change_now()) {
        change(state);
        return;
    }
    if (m_waiting.size() >= MAX_WAITING_WINDOW_CHANGES)
        return;
    m_waiting.push_back(std::move(change));
}

bool WindowChanges::may_change_now() const
{
    return m_waiting.empty() && !m_questions.has_questions();
}

void WindowChanges::make_waiting(AppState& state)
{
    // A change may bring a question (none does today); it then waits with the rest.
    while (!m_waiting.empty() && !m_questions.has_questions()) {
        Change const change = std::move(m_waiting.front());
        m_waiting.pop_front();
        change(state);
    }
}

}
