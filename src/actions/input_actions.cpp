#include "actions/input_actions.h"

#include "actions/consent.h"

namespace vaxo::actions {

namespace {

    // The script's output is the ok text once the checks have passed.
    ActionOutcome run_checked(ActionContext& context, Result<ScriptRun> run)
    {
        if (!run)
            return run.error();
        return ok_output(run_input_script(context, *run));
    }

}

ActionOutcome action_run(ActionContext& context, ActionRequest const& request)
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
    return command_reply(run_script(context, command_run(std::move(confirmation->command))));
}

ActionOutcome action_type(ActionContext& context, ActionRequest const& request)
{
    return run_checked(context, check_type(request));
}

ActionOutcome action_keys(ActionContext& context, ActionRequest const& request)
{
    return run_checked(context, check_keys(request));
}

ActionOutcome action_media(ActionContext& context, ActionRequest const& request)
{
    return run_checked(context, check_media(request));
}

ActionOutcome action_focus(ActionContext& context, ActionRequest const& request)
{
    auto run = check_focus(request);
    if (!run)
        return run.error();
    return focus_reply(run_input_script(context, *run), run->envs.front().value);
}

}
