#pragma once

#include "support/result.h"

#include <cstddef>
#include <functional>
#include <string>

namespace vaxo::platform {

// Runs `body` on a new thread of the system with the given stack size and name (the name is cut to
// what the system keeps: 15 bytes on Linux) and blocks the calling thread until it ends. Fails,
// without running `body`, when the system cannot start the thread; the error is the system's text.
// `body` must not throw.
Status run_thread_and_join(std::string const& name, std::size_t stack_size, std::function<void()> body);

// Runs the body on a detached thread with the platform's default stack size and no name. A thread
// whose body has ended waits a while for the next body before it ends, so that a busy program does
// not pay for a new thread, and its scheduling, every time. Fails with the system's text when no
// thread can be had; the body is then never run.
Status spawn_thread(std::function<void()> body);

}
