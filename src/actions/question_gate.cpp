#include "actions/question_gate.h"

#include <algorithm>
#include <utility>

namespace vaxo::actions {

QuestionGate::QuestionTurn::QuestionTurn(QuestionGate& gate, std::uint64_t ticket)
    : m_gate(&gate)
    , m_ticket(ticket)
{
}

QuestionGate::QuestionTurn::QuestionTurn(QuestionTurn&& other) noexcept
    : m_gate(std::exchange(other.m_gate, nullptr))
    , m_ticket(other.m_ticket)
{
}

QuestionGate::QuestionTurn::~QuestionTurn()
{
    if (m_gate != nullptr)
        m_gate->leave_question(m_ticket);
}

QuestionGate::InputPass::InputPass(QuestionGate& gate)
    : m_gate(&gate)
{
}

QuestionGate::InputPass::InputPass(InputPass&& other) noexcept
    : m_gate(std::exchange(other.m_gate, nullptr))
{
}

QuestionGate::InputPass::~InputPass()
{
    if (m_gate != nullptr)
        m_gate->leave_input();
}

std::optional<QuestionGate::QuestionTurn> QuestionGate::question()
{
    std::unique_lock lock(m_lock);
    // A question may stay open for as long as the user likes, so it always counts.
    if (m_questions.size() >= m_most_waiting)
        return std::nullopt;
    // A question joins the line before it waits, so that input asked for meanwhile is held back
    // behind it rather than keep it from ever opening.
    std::uint64_t const ticket = m_next_ticket++;
    m_questions.push_back(ticket);
    m_changed.wait(lock, [&] { return m_questions.front() == ticket && m_inputs == 0; });
    m_open = true;
    return QuestionTurn(*this, ticket);
}

std::optional<QuestionGate::InputPass> QuestionGate::try_input()
{
    std::lock_guard lock(m_lock);
    if (!m_questions.empty())
        return std::nullopt;
    ++m_inputs;
    return InputPass(*this);
}

bool QuestionGate::has_questions()
{
    std::lock_guard lock(m_lock);
    return !m_questions.empty();
}

std::size_t QuestionGate::waiting()
{
    std::lock_guard lock(m_lock);
    return m_questions.size() - (m_open ? 1 : 0);
}

void QuestionGate::when_open_to_input(std::function<void()> listener)
{
    std::lock_guard lock(m_lock);
    m_listeners.push_back(std::move(listener));
}

void QuestionGate::leave_question(std::uint64_t ticket)
{
    std::vector<std::function<void()>> listeners;
    {
        std::lock_guard lock(m_lock);
        // Only the open question, the first in line, ever leaves.
        std::erase(m_questions, ticket);
        m_open = false;
        m_changed.notify_all();
        if (!m_questions.empty())
            return;
        listeners = m_listeners;
    }
    for (auto const& listener : listeners)
        listener();
}

void QuestionGate::leave_input()
{
    std::lock_guard lock(m_lock);
    if (--m_inputs == 0)
        m_changed.notify_all();
}

}
