#pragma once

#include <chrono>
#include <optional>

namespace vaxo {

// How long a question must have been in front of the user, shown and active, before it takes an
// answer. An Enter or a click meant for something else (typing in the assistant's chat, or a page
// that says "press Enter" just before it asks) would otherwise answer a dialog that opens under it.
// Browsers wait about as long before their install and permission prompts take a click: long
// enough to see that a question has come, short enough not to be in the way.
inline constexpr std::chrono::milliseconds ANSWER_GUARD_TIME { 1000 };

// Whether a question may be answered yet: from ANSWER_GUARD_TIME after it last became active on,
// and never while it is not active.
class AnswerGuard {
public:
    using Clock = std::chrono::steady_clock;

    // Becoming active starts the count afresh; being told again while active changes nothing.
    void activated(Clock::time_point now)
    {
        if (!m_live_from)
            m_live_from = now + ANSWER_GUARD_TIME;
    }
    void deactivated() { m_live_from.reset(); }
    bool live(Clock::time_point now) const { return m_live_from && now >= *m_live_from; }
    // When it takes answers; none while it is not active.
    std::optional<Clock::time_point> live_from() const { return m_live_from; }

private:
    std::optional<Clock::time_point> m_live_from;
};

}
