#pragma once

#include "support/result.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace vaxo::os {

// Runs `body` on a new thread of the system with the given stack size and name (the name is cut to
// what the system keeps: 15 bytes on Linux) and blocks the calling thread until it ends. Fails,
// without running `body`, when the system cannot start the thread; the error is the system's text.
// `body` must not throw.
Status run_thread_and_join(std::string const& name, std::size_t stack_size, std::function<void()> body);

// Starts `body` on a new detached thread of the system, with the platform's default stack size and
// no name. Fails with the system's text when the system cannot start one; `body` then never runs.
Status start_detached_thread(std::function<void()> body);

// How a pool gets its threads; a test hands in one that fails.
using ThreadStarter = std::function<Status(std::function<void()>)>;

// Threads that run the bodies handed to them, kept for a while after a body has ended so that the
// next one does not pay for a new thread and its scheduling. At most `threads` run at once; a body
// handed over while all of them are busy waits, in order, in a list of at most `waiting`, and is
// refused beyond it. Bodies must not throw.
//
// The pool's threads are detached: whatever a body reaches must outlive it (wait_until_idle). The
// pool itself may go while threads still wait for bodies: they share its state and end.
class ThreadPool {
public:
    struct Limits {
        std::size_t threads = std::numeric_limits<std::size_t>::max();
        std::size_t waiting = 0;
    };

    // Why a body was not taken.
    struct Refusal {
        bool full = false; // every thread was busy and the wait list full
        std::string error; // otherwise no thread could be started: the system's text
    };

    explicit ThreadPool(Limits limits, ThreadStarter start = start_detached_thread);
    ~ThreadPool();
    ThreadPool(ThreadPool const&) = delete;
    ThreadPool& operator=(ThreadPool const&) = delete;

    // Runs the body on a thread that waits for one, on a new thread while fewer than `threads`
    // run, or later from the wait list. None when it was taken; the body then runs exactly once.
    // Refused, the body never runs.
    [[nodiscard]] std::optional<Refusal> run(std::function<void()> body);

    // Runs the rest of work that was taken before and then waited for something else (a turn, an
    // answer) without holding a thread: ahead of the wait list and never refused for want of room,
    // since what it finishes was counted when it was first taken. Call it from a body of this pool
    // (whose thread then exists, so the body is sure to run); should no thread exist and none start,
    // the body runs on the calling thread.
    void resume(std::function<void()> body);

    // Bodies taken that have not ended yet, those in the wait list included.
    std::size_t running() const;
    // The pool's threads, busy or waiting for a body.
    std::size_t threads() const;
    // Blocks until every body taken has ended and its captures are gone.
    void wait_until_idle() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// Runs the body on a detached thread with the platform's default stack size and no name, from a
// pool of the process without limits (waiter and reader threads, each bounded by what it serves).
// Fails with the system's text when no thread can be had; the body is then never run.
Status spawn_thread(std::function<void()> body);

}
