#pragma once

#include "support/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vaxo::actions {

// One environment variable handed to a PowerShell child: a fixed name and an owned value. What the
// page sends reaches a script only this way, never as script text or on the command line.
struct EnvPair {
    std::string name;
    std::string value;
};

// Runs a fixed script in a hidden powershell.exe under a time-out that stops the whole process
// tree; returns the cleaned output or a short error text. Blocks the calling thread.
Result<std::string> run_powershell(std::string_view script, std::vector<EnvPair> envs, std::uint64_t seconds);

}
