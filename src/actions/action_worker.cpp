#include "actions/action_worker.h"

#include "actions/dispatch.h"
#include "os/thread.h"
#include "support/utf8.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

namespace vaxo::actions {

namespace {

    // An action that throws is a fault of the program, not of the request; the page still gets a reply.
    ActionOutcome run_guarded(ActionContext& context, ActionRequest const& request)
    {
        try {
            return run_action(context, request);
        } catch (std::exception const&) {
            return make_error("that action failed unexpectedly");
        }
    }

    [[noreturn]] void fail_to_start_thread()
    {
        std::fputs("Vaxo couldn't start a thread for a PC action\n", stderr);
        std::abort();
    }

}

std::string reply_script(std::string_view id, Json const& result)
{
    std::string script(REPLY_PREFIX);
    script += json_string_literal(id);
    script += ',';
    script += print_json(result);
    script += ')';
    return script;
}

void action_worker(ActionContext context, std::string id, ActionRequest request)
{
    // Exceptions never leave a request thread: one that escapes the reply itself (memory running
    // out for a huge id) only costs this request its reply.
    try {
        ActionOutcome const outcome = run_guarded(context, request);
        if (context.unanswerable)
            return;
        std::string script = reply_script(id, action_result(outcome));
        (void)context.platform.eval_in_webview(context.window, std::move(script));
    } catch (...) {
    }
}

void on_pc_command(ActionContext context, std::string_view argument)
{
    std::optional<Json> parsed;
    std::string id;
    try {
        // The title reaches us as text; bytes that are not UTF-8 read as U+FFFD, as they would had
        // the engine decoded them.
        parsed = is_valid_utf8(argument) ? parse_json(argument) : parse_json(decode_utf8_lossy(argument));
        if (!parsed)
            return;
        id = request_str(*parsed, "id");
    } catch (std::bad_alloc const&) {
        return;
    }
    ActionThreads* const threads = context.threads;
    if (threads)
        threads->started();
    // A thread left idle by an earlier request is woken at once, where a new one would queue
    // behind everything runnable on a busy machine: most of a cheap request's round trip.
    Status started;
    try {
        started = platform::spawn_thread([worker_context = std::move(context), worker_id = std::move(id),
                                             request = std::move(*parsed), threads]() mutable {
            action_worker(std::move(worker_context), std::move(worker_id), std::move(request));
            if (threads)
                threads->finished();
        });
    } catch (std::exception const&) {
        fail_to_start_thread();
    }
    if (!started)
        fail_to_start_thread();
}

}
