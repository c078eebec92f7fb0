#pragma once

#include "context/app_context.h"
#include "support/result.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string_view>

namespace vaxo::shell {

inline constexpr std::size_t CONTEXT_THREAD_STACK_SIZE = 8 * 1024 * 1024;
inline constexpr char const* CONTEXT_THREAD_NAME = "vaxo-context";
// Every start-up failure ends the process with this status.
inline constexpr int STARTUP_FAILURE_EXIT = 101;

inline constexpr std::string_view THREAD_START_FAILURE = "unable to create thread with 8MiB stack";
inline constexpr std::string_view CONTEXT_FAILURE = "the application context failed while it was being created";
inline constexpr std::string_view BUILD_FAILURE = "Vaxo couldn't start";

using ContextBuilder = std::function<Result<context::ApplicationContext>()>;

// Runs `build` on a thread of its own (8 MiB stack, named CONTEXT_THREAD_NAME) and waits for it.
// When the thread cannot start or `build` fails, writes the failure report to `errors` and gives
// none: the caller then ends the process with STARTUP_FAILURE_EXIT.
std::optional<context::ApplicationContext> build_context_on_thread(ContextBuilder const& build, std::ostream& errors);

// The report of a failed application build.
void report_build_failure(Error const& error, std::ostream& errors);

}
