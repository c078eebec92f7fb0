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

Result<std::string> run_script(PowerShellTurn const& turn, ScriptRun const& run)
{
    if (any_value_holds_nul(run))
        return make_error(NUL_IN_REQUEST);
    return run_powershell(turn, run.script, run.envs, run.seconds);
}

Result<std::string> run_input_script(InputTurn const& turn, ScriptRun const& run)
{
    return run_script(turn.process(), run);
}

ActionStep with_script(ScriptRun run, std::function<ActionOutcome(Result<std::string>)> outcome)
{
    // Refused before it waits for a turn that it could not use.
    if (any_value_holds_nul(run))
        return outcome(make_error(NUL_IN_REQUEST));
    return ActionStep::powershell([run = std::move(run), outcome = std::move(outcome)](
                                      PowerShellTurn const& turn) { return outcome(run_script(turn, run)); });
}

ActionStep with_input_script(ScriptRun run, std::function<ActionOutcome(Result<std::string>)> outcome)
{
    if (any_value_holds_nul(run))
        return outcome(make_error(NUL_IN_REQUEST));
    return ActionStep::input([run = std::move(run), outcome = std::move(outcome)](
                                 InputTurn const& turn) { return outcome(run_input_script(turn, run)); });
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
