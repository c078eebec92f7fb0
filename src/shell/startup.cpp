#include "shell/startup.h"

#include "os/thread.h"

#include <ostream>

namespace vaxo::shell {

std::optional<context::ApplicationContext> build_context_on_thread(ContextBuilder const& build, std::ostream& errors)
{
    std::optional<Result<context::ApplicationContext>> outcome;
    Status const started
        = os::run_thread_and_join(CONTEXT_THREAD_NAME, CONTEXT_THREAD_STACK_SIZE, [&] { outcome.emplace(build()); });
    if (!started) {
        errors << THREAD_START_FAILURE << ": " << started.message() << std::endl;
        return std::nullopt;
    }
    if (!outcome->ok()) {
        // The thread's own report first, then what it means for the program.
        errors << "thread '" << CONTEXT_THREAD_NAME << "' failed: " << outcome->message() << "\n"
               << CONTEXT_FAILURE << std::endl;
        return std::nullopt;
    }
    return std::move(*outcome).value();
}

void report_build_failure(Error const& error, std::ostream& errors)
{
    errors << BUILD_FAILURE << ": " << error.message << std::endl;
}

}
