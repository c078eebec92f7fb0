#pragma once

#include "actions/action.h"
#include "actions/powershell.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vaxo::actions {

// What a script-running action has decided to run once its checks have passed: one of the fixed
// scripts, the page's values as VAXO_ variables, and the action's time-out. Keeping this a value
// lets the checks be tested without starting anything.
struct ScriptRun {
    std::string_view script;
    std::vector<EnvPair> envs;
    std::uint64_t seconds = 0;
};

inline constexpr std::string_view NUL_IN_REQUEST = "the request holds a NUL character";

// No child can be given a value with a NUL in it: the system would end the value there.
bool holds_nul(std::string_view value);

// Runs the script through run_powershell in the turn the caller holds (the context's PowerShell
// slots hand turns out). Blocks the calling thread up to the time-out. A value holding a NUL fails
// with NUL_IN_REQUEST and starts nothing.
Result<std::string> run_script(PowerShellTurn const& turn, ScriptRun const& run);

// run_script for the scripts that press keys, type or move the focus: only in a turn that also keeps
// our questions from opening while the script runs.
Result<std::string> run_input_script(InputTurn const& turn, ScriptRun const& run);

// The step of an action whose outcome is the script's output, mapped by `outcome`: plain or input.
ActionStep with_script(ScriptRun run, std::function<ActionOutcome(Result<std::string>)> outcome);
ActionStep with_input_script(ScriptRun run, std::function<ActionOutcome(Result<std::string>)> outcome);

// The output as the action's ok text; an error of the runner passes through unchanged.
ActionOutcome ok_output(Result<std::string> output);

// True when the output holds the marker the scripts print when they find nothing. The test is
// case-sensitive and looks anywhere in the text.
bool says_not_found(std::string_view output);

}
