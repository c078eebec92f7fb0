#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace vaxo::actions {

// At most this many PowerShell processes run at once, however many requests ask for one. Each is a
// whole .NET runtime (some 50-100 MB, and most of a processor for a second while it starts), so
// more of them than the machine has processors only makes every one slower, while a page could
// otherwise start hundreds at a time. Eight keep a many-core machine from being swamped.
inline constexpr std::size_t MAX_POWERSHELL_PROCESSES = 8;

// As many PowerShell processes as the machine has processors, at least one and at most
// MAX_POWERSHELL_PROCESSES.
std::size_t powershell_process_limit();

// Turns to run a PowerShell process: at most `limit` at a time, handed out in the order they were
// asked for, so that no request waits behind ones that came after it.
class PowerShellSlots {
public:
    explicit PowerShellSlots(std::size_t limit = powershell_process_limit());

    // A turn; ends when destroyed.
    class Slot {
    public:
        explicit Slot(PowerShellSlots& owner)
            : m_slots(owner)
        {
        }
        ~Slot() { m_slots.leave(); }
        Slot(Slot const&) = delete;
        Slot& operator=(Slot const&) = delete;

    private:
        PowerShellSlots& m_slots;
    };

    // Blocks until fewer than `limit` turns are held and every earlier caller has had its turn.
    [[nodiscard]] Slot take();

    std::size_t limit() const { return m_limit; }
    // Turns held, and callers waiting for one.
    std::size_t running();
    std::size_t waiting();

private:
    void leave();

    std::size_t const m_limit;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::size_t m_running = 0;
    std::uint64_t m_next_ticket = 0; // given to the next caller
    std::uint64_t m_admitted = 0; // tickets below this have had their turn
};

}
