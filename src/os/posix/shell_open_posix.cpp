#include "os/shell_open.h"

#include "os/process.h"
#include "os/thread.h"

#include <memory>

namespace vaxo::os {

Status open_with_default_program(std::string const& target)
{
    ProcessCommand command = process_command("xdg-open", { target });
    command.stdout_mode = Stdio::null;
    command.stderr_mode = Stdio::null;
    auto started = spawn_process(command);
    if (!started)
        return started.error();
    // The opener ends once it has handed the target on; its end is collected so that it leaves no
    // zombie behind, on a thread of its own so that the caller does not wait for it.
    auto opener = std::make_shared<Child>(std::move(started).value());
    if (!spawn_thread([opener] { (void)wait_process(*opener); }))
        (void)wait_process(*opener);
    return {};
}

}
