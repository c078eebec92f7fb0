#include "actions/question_gate.h"

#include <algorithm>

namespace vaxo::actions {

QuestionGate::Turn QuestionGate::question()
{
    std::unique_lock lock(m_lock);
    // A question may stay open for as long as the user likes, so it always counts.
    if (full())
        return Turn(*this, true, 0, false);
    // A question joins the line before it waits, so that input asked for meanwhile waits behind it
    // rather than keep it from ever opening.
    std::uint64_t const ticket = m_next_ticket++;
    m_questions.push_back(ticket);
    ++m_waiting;
    m_changed.wait(lock, [&] { return m_questions.front() == ticket && m_inputs == 0; });
    --m_waiting;
    return Turn(*this, true, ticket);
}

QuestionGate::Turn QuestionGate::input()
{
    std::unique_lock lock(m_lock);
    // Input counts only while a question keeps it waiting.
    if (!m_questions.empty() && full())
        return Turn(*this, false, 0, false);
    ++m_waiting;
    ++m_waiting_inputs;
    m_changed.wait(lock, [&] { return m_questions.empty(); });
    --m_waiting_inputs;
    --m_waiting;
    ++m_inputs;
    return Turn(*this, false, 0);
}

std::size_t QuestionGate::waiting()
{
    std::lock_guard lock(m_lock);
    return m_waiting;
}

void QuestionGate::leave(bool question, std::uint64_t ticket)
{
    std::lock_guard lock(m_lock);
    if (question)
        std::erase(m_questions, ticket);
    else
        --m_inputs;
    m_changed.notify_all();
}

}
