#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace vaxo::testing {

// What every fake part of the port shares: one lock over what it records, and a way for a test to
// wait for a call that another thread makes.
class FakeCalls {
public:
    // Waits until `predicate` holds under the fake's lock (for calls made by other threads). A call
    // that never comes fails the test by an exception after WAIT_LIMIT instead of hanging it.
    static constexpr std::chrono::seconds WAIT_LIMIT { 60 };
    template<typename Predicate> void wait_until(Predicate predicate)
    {
        std::unique_lock lock(m_lock);
        if (!m_changed.wait_for(lock, WAIT_LIMIT, [&] { return predicate(); }))
            throw std::runtime_error("the awaited platform call never came");
    }
    std::mutex& lock() { return m_lock; }

protected:
    std::mutex m_lock;
    std::condition_variable m_changed;
};

}
