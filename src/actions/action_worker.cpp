#include "actions/action_worker.h"

#include "actions/dispatch.h"
#include "support/page_call.h"
#include "support/utf8.h"

#include <exception>
#include <new>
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

    // A request that waits for a thread holds only its text, which the engine keeps to 4,096
    // characters, and is parsed again once it runs: parsed, a title can take thirty times its size,
    // and a thousand of them may wait.
    std::optional<os::ThreadPool::Refusal> hand_over(
        ActionThreads& threads, ActionContext context, std::string id, std::string text)
    {
        return threads.run([context = std::move(context), id = std::move(id), text = std::move(text)]() mutable {
            std::optional<Json> request;
            try {
                request = parse_json(text);
            } catch (std::bad_alloc const&) {
                return;
            }
            if (!request)
                return;
            text = {};
            action_worker(std::move(context), std::move(id), std::move(*request));
        });
    }

}

std::string reply_script(std::string_view id, Json const& result)
{
    return page_call(REPLY_FUNCTION, { json_string_literal(id), print_json(result) });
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
        (void)context.windows.eval_in_webview(context.window, std::move(script));
    } catch (...) {
    }
}

void on_pc_command(ActionThreads& threads, ActionContext context, std::string_view argument)
{
    std::string text;
    std::string id;
    try {
        // The title reaches us as text; bytes that are not UTF-8 read as U+FFFD, as they would had
        // the engine decoded them.
        text = is_valid_utf8(argument) ? std::string(argument) : decode_utf8_lossy(argument);
        auto const parsed = parse_json(text);
        if (!parsed)
            return;
        id = request_str(*parsed, "id");
    } catch (std::bad_alloc const&) {
        return;
    }
    // Kept for a reply on this thread should no request thread take the request.
    platform::Windows& windows = context.windows;
    std::string const window = context.window;
    std::string refused_id = id;
    std::optional<os::ThreadPool::Refusal> refused;
    try {
        refused = hand_over(threads, std::move(context), std::move(id), std::move(text));
    } catch (std::bad_alloc const&) {
        return;
    }
    if (!refused)
        return;
    std::string const message
        = refused->full ? std::string(TOO_MANY_REQUESTS) : std::string(NO_THREAD_PREFIX) + refused->error;
    (void)windows.eval_in_webview(window, reply_script(refused_id, action_result(make_error(message))));
}

}
