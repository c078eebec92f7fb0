#include "actions/powershell_slots.h"

#include <algorithm>
#include <thread>

namespace vaxo::actions {

std::size_t powershell_process_limit()
{
    // Zero when the system does not say.
    std::size_t const processors = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(processors, 1, MAX_POWERSHELL_PROCESSES);
}

PowerShellSlots::PowerShellSlots(std::size_t limit)
    : m_limit(std::max<std::size_t>(limit, 1))
{
}

PowerShellSlots::Slot PowerShellSlots::take()
{
    std::unique_lock lock(m_lock);
    std::uint64_t const ticket = m_next_ticket++;
    m_changed.wait(lock, [&] { return ticket == m_admitted && m_running < m_limit; });
    ++m_admitted;
    ++m_running;
    // The next in line may find a free turn too.
    m_changed.notify_all();
    return Slot(*this);
}

std::size_t PowerShellSlots::running()
{
    std::lock_guard lock(m_lock);
    return m_running;
}

std::size_t PowerShellSlots::waiting()
{
    std::lock_guard lock(m_lock);
    return static_cast<std::size_t>(m_next_ticket - m_admitted);
}

void PowerShellSlots::leave()
{
    std::lock_guard lock(m_lock);
    --m_running;
    m_changed.notify_all();
}

}
