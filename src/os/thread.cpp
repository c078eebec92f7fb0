#include "os/thread.h"

#include "os/fs.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace vaxo::platform {

namespace {

    // How long a thread without a body waits for one before it ends.
    constexpr std::chrono::seconds IDLE_LIFETIME(30);

    // Threads whose bodies have ended, waiting for new ones. A new thread is scheduled behind
    // everything that is already runnable, a waiting one that is woken is not, which on a busy machine
    // is the difference between milliseconds and microseconds per start.
    class IdleThreads {
    public:
        Status run(std::function<void()> body)
        {
            {
                std::lock_guard lock(m_lock);
                if (m_idle > m_bodies.size()) {
                    m_bodies.push_back(std::move(body));
                    m_arrived.notify_one();
                    return {};
                }
            }
            try {
                std::thread([this, first = std::move(body)]() mutable { serve(std::move(first)); }).detach();
            } catch (std::system_error const& error) {
                return make_error(os_error_text(error.code()));
            }
            return {};
        }

    private:
        void serve(std::function<void()> body)
        {
            while (true) {
                body();
                body = nullptr;
                std::unique_lock lock(m_lock);
                ++m_idle;
                bool const arrived = m_arrived.wait_for(lock, IDLE_LIFETIME, [this] { return !m_bodies.empty(); });
                --m_idle;
                if (!arrived)
                    return;
                body = std::move(m_bodies.front());
                m_bodies.pop_front();
            }
        }

        std::mutex m_lock;
        std::condition_variable m_arrived;
        std::deque<std::function<void()>> m_bodies;
        std::size_t m_idle = 0;
    };

    // Never destroyed: detached threads may still wait on it while the process ends.
    IdleThreads& idle_threads()
    {
        static auto* threads = new IdleThreads;
        return *threads;
    }

}

Status spawn_thread(std::function<void()> body)
{
    return idle_threads().run(std::move(body));
}

}
