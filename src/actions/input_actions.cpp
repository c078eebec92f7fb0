#include "actions/input_actions.h"

#include <optional>

namespace vaxo::actions {

namespace {

// Until the consent module offers ask_user, the run action asks through the dialog service
// itself, with the same buttons. A box that can never be answered counts as a refusal.
bool ask_user(ActionContext& context, std::string_view title, std::string_view message)
{
    std::optional<bool> const answer = context.platform.message_dialog(
        platform::MessageDialog { std::string(title), std::string(message), "Allow", "Don't allow" });
    return answer.value_or(false);
}

// The script's output is the ok text once the checks have passed.
ActionOutcome run_checked(Result<ScriptRun> run)
{
    if (!run)
        return run.error();
    return ok_output(run_script(*run));
}

}

ActionOutcome action_run(ActionContext& context, ActionRequest const& request)
{
    auto confirmation = check_run(request);
    if (!confirmation)
        return confirmation.error();
    // Asked for every command, also with consent on: consent covers the fixed actions, not what a
    // page may choose to run.
    if (!ask_user(context, confirmation->title, confirmation->body))
        return make_error("you said no to that command");
    return command_reply(run_script(command_run(std::move(confirmation->command))));
}

ActionOutcome action_type(ActionContext&, ActionRequest const& request)
{
    return run_checked(check_type(request));
}

ActionOutcome action_keys(ActionContext&, ActionRequest const& request)
{
    return run_checked(check_keys(request));
}

ActionOutcome action_media(ActionContext&, ActionRequest const& request)
{
    return run_checked(check_media(request));
}

ActionOutcome action_focus(ActionContext&, ActionRequest const& request)
{
    auto run = check_focus(request);
    if (!run)
        return run.error();
    return focus_reply(run_script(*run), run->envs.front().value);
}

}
