#include "actions/script_run.h"

#include <algorithm>

namespace vaxo::actions {

namespace {

    bool any_value_holds_nul(ScriptRun const& run)
    {
        return std::ranges::any_of(run.envs, [](EnvPair const& pair) { return holds_nul(pair.value); });
    }

}

bool holds_nul(std::string_view value)
{
    return value.find('\0') != std::string_view::npos;
}

Result<std::string> run_script(ActionContext& context, ScriptRun const& run)
{
    if (any_value_holds_nul(run))
        return make_error(std::string(NUL_IN_REQUEST));
    auto const turn = context.powershell.take();
    return run_script(turn, run);
}

Result<std::string> run_script(PowerShellSlots::Slot const& turn, ScriptRun const& run)
{
    if (any_value_holds_nul(run))
        return make_error(std::string(NUL_IN_REQUEST));
    return run_powershell(turn, run.script, run.envs, run.seconds);
}

Result<std::string> run_input_script(ActionContext& context, ScriptRun const& run)
{
    if (any_value_holds_nul(run))
        return make_error(std::string(NUL_IN_REQUEST));
    auto const turn = context.questions.input();
    if (!turn)
        return make_error(std::string(TOO_MANY_REQUESTS));
    return run_script(context, run);
}

ActionOutcome ok_output(Result<std::string> output)
{
    if (!output)
        return output.error();
    return ok_text(std::move(output).value());
}

bool says_not_found(std::string_view output)
{
    return output.find("NOTFOUND") != std::string_view::npos;
}

}
