#include "actions/action_worker.h"

#include "actions/consent_question.h"
#include "actions/dispatch.h"
#include "support/page_call.h"
#include "support/utf8.h"

#include <exception>
#include <new>
#include <utility>

namespace vaxo::actions {

namespace {

    // An action that throws is a fault of the program, not of the request; the page still gets a reply.
    template<typename Body> auto guarded(Body const& body) -> decltype(body())
    {
        try {
            return body();
        } catch (std::exception const&) {
            return make_error("that action failed unexpectedly");
        }
    }

    void reply(ActionContext& context, std::string_view id, ActionOutcome const& outcome)
    {
        if (context.unanswerable)
            return;
        std::string script = reply_script(id, action_result(outcome));
        (void)context.windows.eval_in_webview(context.window, std::move(script));
    }

    // Hands the action's PowerShell work to the slots, which run it once its turn has come (on this
    // thread when it is free now) and reply then.
    template<typename Turn, typename Work>
    void in_turn(ActionContext& context, std::string id, Work const& work,
        bool (PowerShellSlots::*run)(std::function<void(Turn)>))
    {
        bool const taken = (context.powershell.*run)([context, id, work](Turn turn) mutable {
            try {
                reply(context, id, guarded([&] { return work(turn); }));
            } catch (...) {
            }
        });
        if (!taken)
            reply(context, id, make_error(TOO_MANY_REQUESTS));
    }

    // A request that has passed the consent gate: its action, and the reply.
    void carry_out(ActionContext& context, std::string id, ActionRequest const& request)
    {
        ActionStep const step = guarded([&]() -> ActionStep { return run_action(context, request); });
        if (context.unanswerable)
            return;
        if (auto const* work = step.powershell_work())
            return in_turn<PowerShellTurn>(context, std::move(id), *work, &PowerShellSlots::run);
        if (auto const* work = step.input_work())
            return in_turn<InputTurn>(context, std::move(id), *work, &PowerShellSlots::run_input);
        reply(context, id, *step.outcome());
    }

    // A request that waits for the consent answer holds only its text, as one that waits for a thread
    // does, and is parsed again once it goes on.
    ConsentWaiter go_on_later(std::string id, ActionRequest const& request)
    {
        return [id = std::move(id), text = print_json(request)](ActionContext& context, Status consent) {
            try {
                if (!consent)
                    return reply(context, id, consent.error());
                auto const parsed = parse_json(text);
                if (parsed)
                    carry_out(context, id, *parsed);
            } catch (...) {
            }
        };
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
        // With consent on, as it nearly always is, nothing is set aside for a wait that cannot come.
        if (!context.consent.allowed()) {
            auto const consent = consent_gate(context, go_on_later(id, request));
            if (!consent)
                return;
            if (!*consent)
                return reply(context, id, consent->error());
        }
        carry_out(context, std::move(id), request);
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
        id = read_request<RequestHeader>(*parsed).id;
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
