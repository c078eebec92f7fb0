#include "actions/powershell.h"

#include "support/base64.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <chrono>

namespace vaxo::actions {

namespace {

    constexpr std::string_view SERIALISED_ERRORS = "#< CLIXML";

    std::string stopped_after(std::uint64_t seconds)
    {
        return "stopped after " + std::to_string(seconds) + " seconds";
    }

}

os::ProcessCommand powershell_command(std::string_view script, std::vector<EnvPair> const& envs)
{
    std::string full(SCRIPT_PREFIX);
    full += script;
    auto command = os::process_command("powershell.exe",
        { "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-EncodedCommand",
            base64_encode(to_utf16le(full)) });
    command.creation_flags = os::CREATE_NO_WINDOW_FLAG;
    for (auto const& pair : envs)
        command.env.emplace_back(pair.name, pair.value);
    return command;
}

std::string powershell_output_text(std::string_view out, std::string_view err)
{
    std::string text = trim(decode_utf8_lossy(out));
    std::string const errors = trim(decode_utf8_lossy(err));
    if (errors.empty() || errors.starts_with(SERIALISED_ERRORS))
        return text;
    return trim(text + "\n" + errors);
}

void wait_powershell_output(std::shared_ptr<os::Child> child, WaiterChannel::Sender sender)
{
    auto output = os::read_process_output(*child);
    if (!output) {
        // The runner learns at once that nothing will come and stops the tree; the end is still
        // collected here afterwards.
        sender.close();
        (void)os::wait_process(*child);
        return;
    }
    auto status = os::wait_process(*child);
    if (!status) {
        sender.send(status.error());
        return;
    }
    output->status = *status;
    sender.send(std::move(output));
}

std::chrono::steady_clock::time_point powershell_deadline(
    std::chrono::steady_clock::time_point start, std::uint64_t seconds)
{
    return start + std::chrono::seconds(static_cast<std::int64_t>(std::min(seconds, LONGEST_WAIT_SECONDS)));
}

Result<std::string> collect_powershell(
    os::Child child, std::uint64_t seconds, os::ThreadStarter const& start_thread, Clock const& now)
{
    // The waiter owns the child; the runner keeps only the handle through which it can stop the
    // tree, which does nothing once the waiter has collected the child's end.
    auto const process = child.process();
    auto shared_child = std::make_shared<os::Child>(std::move(child));
    auto [sender, receiver] = WaiterChannel::make();
    auto shared_sender = std::make_shared<WaiterChannel::Sender>(std::move(sender));
    auto started = start_thread(
        [shared_child, shared_sender] { wait_powershell_output(shared_child, std::move(*shared_sender)); });
    if (!started) {
        os::stop_process_tree(*process);
        (void)os::wait_process(*shared_child);
        return make_error("couldn't wait for PowerShell: " + started.message());
    }
    shared_child.reset();
    shared_sender.reset();

    auto message = receiver.recv_until(powershell_deadline(now(), seconds));
    if (!message) {
        os::stop_process_tree(*process);
        return make_error(stopped_after(seconds));
    }
    if (!*message)
        return message->error();
    return powershell_output_text((*message)->out, (*message)->err);
}

Result<std::string> run_powershell(
    PowerShellSlots& powershell, std::string_view script, std::vector<EnvPair> envs, std::uint64_t seconds)
{
    auto const turn = powershell.take();
    return run_powershell(turn, script, std::move(envs), seconds);
}

Result<std::string> run_powershell(
    PowerShellTurn const&, std::string_view script, std::vector<EnvPair> envs, std::uint64_t seconds)
{
    auto child = os::spawn_process(powershell_command(script, envs));
    if (!child)
        return make_error("couldn't start PowerShell: " + child.message());
    return collect_powershell(std::move(*child), seconds);
}

}
