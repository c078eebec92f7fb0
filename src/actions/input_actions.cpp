#include "actions/input_actions.h"

#include "actions/ask_user.h"

namespace vaxo::actions {

namespace {

    // The script's output is the ok text once the checks have passed.
    ActionStep run_checked(Result<ScriptRun> run)
    {
        if (!run)
            return run.error();
        return with_input_script(std::move(*run), ok_output);
    }

}

ActionStep action_run(ActionContext& context, RunRequest const& request)
{
    auto confirmation = check_run(request);
    if (!confirmation)
        return confirmation.error();
    // Asked for every command, also with consent on: consent covers the fixed actions, not what a
    // page may choose to run.
    auto const allowed = ask_user(context, std::move(confirmation->question));
    if (!allowed)
        return allowed.error();
    if (!*allowed)
        return make_error("you said no to that command");
    return with_script(command_run(std::move(confirmation->command)), command_reply);
}

ActionStep action_type(ActionContext&, TypeRequest const& request)
{
    return run_checked(check_type(request));
}

ActionStep action_keys(ActionContext&, KeysRequest const& request)
{
    return run_checked(check_keys(request));
}

ActionStep action_media(ActionContext&, MediaRequest const& request)
{
    return run_checked(check_media(request));
}

ActionStep action_focus(ActionContext&, FocusRequest const& request)
{
    auto run = check_focus(request);
    if (!run)
        return run.error();
    std::string title = run->envs.front().value;
    return with_input_script(std::move(*run),
        [title = std::move(title)](Result<std::string> output) { return focus_reply(std::move(output), title); });
}

}
