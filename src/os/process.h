#pragma once

#include "os/thread.h"
#include "support/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The operating system's process services: hidden children with extra environment variables and
// piped output, reading that output, and stopping a child's whole process tree.
namespace vaxo::os {

// Windows: the child gets no console window. Other systems ignore creation flags.
inline constexpr std::uint32_t CREATE_NO_WINDOW_FLAG = 0x08000000;

enum class Stdio { piped, null };

using EnvironmentEntry = std::pair<std::string, std::string>;

// A child to start. A value: nothing runs until spawn_process. Standard input is always the null
// device and no working folder is set, so the child starts in the program's current folder.
struct ProcessCommand {
    std::string program; // a bare name is looked up on the search path (PATH)
    std::vector<std::string> args; // passed unchanged; on Windows quoted by quote_windows_argument
    Stdio stdout_mode = Stdio::piped;
    Stdio stderr_mode = Stdio::piped;
    std::uint32_t creation_flags = 0;
    std::vector<EnvironmentEntry> env; // set over the inherited environment, in this order
};

ProcessCommand process_command(std::string program, std::vector<std::string> args);

struct ProcessOutput {
    int status = 0; // exit status; nothing in the program reads it
    std::string out;
    std::string err;
};

// A started process as far as stopping it goes. Shared between the owner of the Child, which alone
// collects the process's end, and whoever may stop it from another thread. Once the end has been
// collected the system may give the id to another process, so from then on stopping leaves it
// alone: a stale handle never reaches a stranger.
class ProcessHandle {
public:
    ProcessHandle(std::uint32_t id, void* native);
    ~ProcessHandle();
    ProcessHandle(ProcessHandle const&) = delete;
    ProcessHandle& operator=(ProcessHandle const&) = delete;

    std::uint32_t id() const { return m_id; }

    // See stop_process_tree.
    bool stop_tree();

    // Waits without a time limit for the process to end, then collects it: the exit status. Only the
    // Child's owner calls this, once.
    Result<int> collect();

private:
    std::uint32_t const m_id;
    void* m_native; // the Windows process handle; unused elsewhere
    std::mutex m_lock; // held while the tree is stopped and while the end is collected
    bool m_collected = false;
};

// A started child: its process and the program's ends of its pipes. Move-only; dropping it closes
// the pipes but neither stops nor waits for the process.
class Child {
public:
    // The program's ends of the pipes: file descriptors, or Windows handles; NO_PIPE when closed or
    // not piped.
    static constexpr std::intptr_t NO_PIPE = -1;

    Child(std::shared_ptr<ProcessHandle> process, std::intptr_t out, std::intptr_t err);
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    ~Child();

    std::uint32_t id() const { return m_process->id(); }
    std::shared_ptr<ProcessHandle> const& process() const { return m_process; }

    std::intptr_t stdout_pipe() const { return m_out; }
    std::intptr_t stderr_pipe() const { return m_err; }
    void close_stdout();
    void close_pipes();

private:
    friend Result<std::optional<std::string>> read_pipe_line(Child& child);

    std::shared_ptr<ProcessHandle> m_process;
    std::intptr_t m_out = NO_PIPE;
    std::intptr_t m_err = NO_PIPE;
    std::string m_pending; // what read_pipe_line has read past the last line it gave
    bool m_stdout_ended = false;
};

// A command that can be handed to the system as it is: no NUL character anywhere, and no "=" in a
// variable's name. Otherwise a value could end early, and on Windows, where the environment is one
// block of NUL-separated entries, text after a NUL would become variables of its own.
bool is_whole_command(ProcessCommand const& command);

// Starts the child. Fails with the system's error text ("… (os error N)") when it cannot start,
// and with the text of an invalid argument, starting nothing, when the command is not whole.
// POSIX: the child leads a process group of its own, so that its tree can be stopped as one.
Result<Child> spawn_process(ProcessCommand const& command);

// Reads standard output and standard error to their ends, both at the same time, so a child that
// fills one pipe never stalls while the other is read. Blocks; does not wait for the exit.
Result<ProcessOutput> read_process_output(Child& child);

// Closes the pipes, waits without a time limit for the process to end and collects it. Blocks.
Result<int> wait_process(Child& child);

// read_process_output, then wait_process: the whole output and the exit status.
Result<ProcessOutput> wait_process_output(Child child);

// spawn_process, then wait_process_output.
Result<ProcessOutput> run_process_output(ProcessCommand const& command);

// Reads up to `capacity` bytes of the child's standard output; 0 at its end, also when the other
// end was closed. An interrupted read is repeated. Blocks.
Result<std::size_t> read_pipe(Child& child, char* buffer, std::size_t capacity);

inline constexpr std::size_t PIPE_READ_SIZE = 8192;

// The next line of the child's standard output, read in pieces of up to PIPE_READ_SIZE bytes: the
// bytes before the next LF, without it and without one CR right before it. At the end of the output
// a last piece without LF is a line as it is; none once nothing is left. Lines have no length limit.
Result<std::optional<std::string>> read_pipe_line(Child& child);

// Stops the process and every process it started, and waits until that is done. POSIX: the
// child's process group is killed and its leader's death awaited; Windows: taskkill "/PID" id "/T"
// "/F" runs hidden and is waited for. Does nothing, and answers false, once the process's end has
// been collected.
bool stop_process_tree(ProcessHandle& process);

std::uint32_t current_process_id();

// The environment a child gets: the inherited entries with each extra one put over them in order;
// an extra entry replaces an entry of the same name, a later extra one an earlier one. Windows
// compares names without regard to case (simple upper-casing, as the system does).
enum class NameCase { sensitive, insensitive };
std::vector<EnvironmentEntry> merge_environment(
    std::vector<EnvironmentEntry> inherited, std::vector<EnvironmentEntry> const& extra, NameCase name_case);

// One argument quoted for a Windows command line so that the C runtime's parser gives it back
// unchanged.
std::string quote_windows_argument(std::string_view argument);

}
