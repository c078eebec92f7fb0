#pragma once

#include "actions/action.h"
#include "actions/powershell.h"

#include <cstdint>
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

// Runs the script through run_powershell. Blocks the calling thread up to the time-out.
inline Result<std::string> run_script(ScriptRun const& run)
{
    return run_powershell(run.script, run.envs, run.seconds);
}

// The output as the action's ok text; an error of the runner passes through unchanged.
ActionOutcome ok_output(Result<std::string> output);

// True when the output holds the marker the scripts print when they find nothing. The test is
// case-sensitive and looks anywhere in the text.
bool says_not_found(std::string_view output);

}
