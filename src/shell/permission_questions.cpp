#include "shell/permission_questions.h"

#include "actions/ask_user.h"
#include "shell/page_hooks.h"

#include <memory>
#include <new>
#include <optional>

namespace vaxo::shell {

namespace {

    void ask(AppState& state, platform::PermissionQuestion const& question)
    {
        actions::ActionContext context = state.action_context();
        auto const turn = context.questions.question();
        // As many questions wait as the user may be asked: this one is not shown, and the page hears no.
        if (!turn) {
            question.reply->answer(false);
            return;
        }
        if (!question.reply->pending())
            return;
        bool const allowed = actions::ask_in_turn(context, permission_dialog(question), *turn);
        if (!context.unanswerable && question.reply->pending())
            question.reply->answer(allowed);
    }

}

platform::MessageDialog permission_dialog(platform::PermissionQuestion const& question)
{
    std::shared_ptr<platform::PermissionReply> const reply = question.reply;
    return {
        .title = std::string(PERMISSION_TITLE),
        .text = question.origin + " wants to " + question.wanted + ".",
        .ok_label = std::string(actions::ALLOW_LABEL),
        .cancel_label = std::string(actions::DONT_ALLOW_LABEL),
        // A page may ask and then press Enter (a "keys" request, or the user typing in its chat):
        // Return must not be the yes.
        .default_button = platform::DefaultButton::cancel,
        .still_wanted = [reply] { return reply && reply->pending(); },
    };
}

void on_permission_question(AppState& state, platform::PermissionQuestion question)
{
    if (!question.reply)
        return;
    auto const reply = question.reply;
    std::optional<os::ThreadPool::Refusal> refused;
    try {
        // On a request thread: a page that asks over and over is held to the same bounds as its "pc"
        // requests.
        refused = state.action_threads.run([&state, question = std::move(question)] { ask(state, question); });
    } catch (std::bad_alloc const&) {
        refused = os::ThreadPool::Refusal {};
    }
    // Without a thread to ask on, the page hears no.
    if (refused)
        reply->answer(false);
}

void set_permission_hooks(AppState& state, platform::WindowHooks& hooks)
{
    hooks.permission_request
        = [&state](platform::PermissionRequest const& request) { return on_permission_request(state, request); };
    hooks.permission_question
        = [&state](platform::PermissionQuestion question) { on_permission_question(state, std::move(question)); };
}

}
