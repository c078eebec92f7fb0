#include "actions/consent_question.h"

#include <utility>

namespace vaxo::actions {

ConsentQuestion::ConsentQuestion(os::ThreadPool& threads, std::size_t most_waiting)
    : m_threads(threads)
    , m_most_waiting(most_waiting)
{
}

ConsentQuestion::Joined ConsentQuestion::join(Waiter waiter)
{
    std::lock_guard lock(m_lock);
    if (!m_asking) {
        m_asking = true;
        return Joined::ask;
    }
    if (m_waiters.size() >= m_most_waiting)
        return Joined::refused;
    m_waiters.push_back(std::move(waiter));
    return Joined::waiting;
}

void ConsentQuestion::answered(ConsentAnswer answer)
{
    std::vector<Waiter> waiters;
    {
        std::lock_guard lock(m_lock);
        m_asking = false;
        waiters.swap(m_waiters);
    }
    for (Waiter& waiter : waiters)
        m_threads.resume([waiter = std::move(waiter), answer] { waiter(answer); });
}

std::size_t ConsentQuestion::waiting()
{
    std::lock_guard lock(m_lock);
    return m_waiters.size();
}

}
