#pragma once

#include "actions/powershell_slots.h"
#include "os/process.h"
#include "os/thread.h"
#include "support/channel.h"
#include "support/result.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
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

// Put before every script: no progress records, and console output in UTF-8, which
// powershell_output_text decodes.
inline constexpr std::string_view SCRIPT_PREFIX
    = "$ProgressPreference='SilentlyContinue'\n[Console]::OutputEncoding=[Text.Encoding]::UTF8\n";

// A hidden powershell.exe that runs SCRIPT_PREFIX and the script as an encoded command, with the
// program's environment plus the pairs. Builds; starts nothing.
os::ProcessCommand powershell_command(std::string_view script, std::vector<EnvPair> const& envs);

// Runs a fixed script in a hidden powershell.exe under a time-out that stops the whole process
// tree, in a PowerShell turn the caller holds; returns the cleaned output or a short error text. The
// time-out starts once the process has started. Blocks the calling thread until the output has
// arrived, or the time-out has run out and the tree has been stopped, or the start has failed.
Result<std::string> run_powershell(
    PowerShellTurn const& turn, std::string_view script, std::vector<EnvPair> envs, std::uint64_t seconds);
// The same after waiting, on the calling thread, for a turn among the slots: for callers with a
// thread to spare (benchmarks, tests), never for a request.
Result<std::string> run_powershell(
    PowerShellSlots& powershell, std::string_view script, std::vector<EnvPair> envs, std::uint64_t seconds);

// The one message of a waiter thread: the child's output, or the error that ended the wait.
using WaiterMessage = Result<os::ProcessOutput>;
using WaiterChannel = OneShotChannel<WaiterMessage>;

// The body of the waiter thread: collects the child's output and end, and sends it. Sends nothing
// when a pipe cannot be read. The runner may be gone by then; the message is then dropped.
void wait_powershell_output(std::shared_ptr<os::Child> child, WaiterChannel::Sender sender);

// Far beyond any time-out in use, and small enough that adding it to the clock cannot overflow.
inline constexpr std::uint64_t LONGEST_WAIT_SECONDS = 100ull * 365 * 24 * 3600;

// When a run given `seconds` that starts at `start` is stopped; seconds past LONGEST_WAIT_SECONDS
// count as that many.
std::chrono::steady_clock::time_point powershell_deadline(
    std::chrono::steady_clock::time_point start, std::uint64_t seconds);

// What run_powershell does once the child has started. The thread starter and the clock the
// deadline is read from are parameters, so that a failing starter and a deadline already passed
// can be tried.
using Clock = std::function<std::chrono::steady_clock::time_point()>;
Result<std::string> collect_powershell(os::Child child, std::uint64_t seconds,
    os::ThreadStarter const& start_thread = os::spawn_thread, Clock const& now = std::chrono::steady_clock::now);

// The text of a child's output: standard output, with standard error joined after a line feed
// unless it is PowerShell's serialised error stream; decoded leniently and trimmed.
std::string powershell_output_text(std::string_view out, std::string_view err);

}
