#include "os/thread.h"

#include "os/fs.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace vaxo::os {

namespace {

    // How long a thread without a body waits for one before it ends. A new thread is scheduled behind
    // everything that is already runnable, a waiting one that is woken is not, which on a busy machine
    // is the difference between milliseconds and microseconds per body.
    constexpr std::chrono::seconds IDLE_LIFETIME(30);

}

struct ThreadPool::State {
    State(Limits limits_, ThreadStarter start_)
        : limits(limits_)
        , start(std::move(start_))
    {
    }

    Limits const limits;
    ThreadStarter const start;
    std::mutex lock;
    std::condition_variable arrived; // a body for a waiting thread, or the pool closing
    std::condition_variable ended; // the last body taken has ended
    std::deque<std::function<void()>> bodies;
    std::deque<std::function<void()>> resumed; // served before `bodies`
    std::size_t threads = 0;
    std::size_t waiting_threads = 0;
    std::size_t running = 0;
    bool closing = false;
};

namespace {

    void body_ended(ThreadPool::State& state)
    {
        if (--state.running == 0)
            state.ended.notify_all();
    }

    void serve(std::shared_ptr<ThreadPool::State> const& state, std::function<void()> body)
    {
        while (true) {
            body();
            // Gone before the body counts as ended: its captures may reach what the owner frees then.
            body = nullptr;
            std::unique_lock lock(state->lock);
            body_ended(*state);
            ++state->waiting_threads;
            bool const arrived = state->arrived.wait_for(lock, IDLE_LIFETIME,
                [&] { return !state->resumed.empty() || !state->bodies.empty() || state->closing; });
            --state->waiting_threads;
            if (!arrived || state->closing) {
                --state->threads;
                return;
            }
            auto& queue = state->resumed.empty() ? state->bodies : state->resumed;
            body = std::move(queue.front());
            queue.pop_front();
        }
    }

}

Status start_detached_thread(std::function<void()> body)
{
    try {
        std::thread(std::move(body)).detach();
    } catch (std::system_error const& error) {
        return make_error(os_error_text(error.code()));
    }
    return {};
}

ThreadPool::ThreadPool(Limits limits, ThreadStarter start)
    : m_state(std::make_shared<State>(limits, std::move(start)))
{
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard lock(m_state->lock);
        m_state->closing = true;
    }
    m_state->arrived.notify_all();
}

std::optional<ThreadPool::Refusal> ThreadPool::run(std::function<void()> body)
{
    State& state = *m_state;
    std::unique_lock lock(state.lock);
    if (state.waiting_threads > state.bodies.size() + state.resumed.size()) {
        state.bodies.push_back(std::move(body));
        ++state.running;
        state.arrived.notify_one();
        return std::nullopt;
    }
    if (state.threads < state.limits.threads) {
        ++state.threads;
        ++state.running;
        lock.unlock();
        Status const started
            = state.start([shared = m_state, first = std::move(body)]() mutable { serve(shared, std::move(first)); });
        if (started)
            return std::nullopt;
        lock.lock();
        --state.threads;
        body_ended(state);
        return Refusal { .error = started.message() };
    }
    if (state.bodies.size() < state.limits.waiting) {
        state.bodies.push_back(std::move(body));
        ++state.running;
        return std::nullopt;
    }
    return Refusal { .full = true, .error = {} };
}

void ThreadPool::resume(std::function<void()> body)
{
    State& state = *m_state;
    std::unique_lock lock(state.lock);
    ++state.running;
    if (state.waiting_threads > state.bodies.size() + state.resumed.size()) {
        state.resumed.push_back(std::move(body));
        state.arrived.notify_one();
        return;
    }
    if (state.threads < state.limits.threads) {
        ++state.threads;
        lock.unlock();
        // Shared, so that the body is still here should the thread not start.
        auto shared_body = std::make_shared<std::function<void()>>(std::move(body));
        Status const started
            = state.start([shared = m_state, shared_body]() mutable { serve(shared, std::move(*shared_body)); });
        if (started)
            return;
        lock.lock();
        --state.threads;
        body = std::move(*shared_body);
    }
    if (state.threads > 0) {
        // A thread of the pool takes it as soon as its own body ends.
        state.resumed.push_back(std::move(body));
        return;
    }
    lock.unlock();
    body();
    body = nullptr;
    lock.lock();
    body_ended(state);
}

std::size_t ThreadPool::running() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->running;
}

std::size_t ThreadPool::threads() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->threads;
}

void ThreadPool::wait_until_idle() const
{
    std::unique_lock lock(m_state->lock);
    m_state->ended.wait(lock, [this] { return m_state->running == 0; });
}

Status spawn_thread(std::function<void()> body)
{
    // Never destroyed: detached threads may still use it while the process ends.
    static auto* const pool = new ThreadPool(ThreadPool::Limits {});
    auto const refused = pool->run(std::move(body));
    if (refused)
        return make_error(refused->error);
    return {};
}

}
