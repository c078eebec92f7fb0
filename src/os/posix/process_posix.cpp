#include "os/process.h"

#include "os/fs.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vaxo::os {

namespace {

    int as_fd(std::intptr_t pipe)
    {
        return static_cast<int>(pipe);
    }

    void close_fd(std::intptr_t& pipe)
    {
        if (pipe == Child::NO_PIPE)
            return;
        close(as_fd(pipe));
        pipe = Child::NO_PIPE;
    }

    std::vector<EnvironmentEntry> inherited_environment()
    {
        std::vector<EnvironmentEntry> entries;
        for (char** entry = environ; entry && *entry; ++entry) {
            std::string_view const text(*entry);
            auto const equals = text.find('=');
            if (equals == std::string_view::npos)
                continue;
            entries.emplace_back(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
        }
        return entries;
    }

    // The argument and environment vectors that posix_spawn takes, owning their strings.
    struct SpawnVectors {
        std::vector<std::string> strings;
        std::vector<char*> argv;
        std::vector<char*> envp;

        SpawnVectors(ProcessCommand const& command)
        {
            auto const environment = merge_environment(inherited_environment(), command.env, NameCase::sensitive);
            strings.reserve(1 + command.args.size() + environment.size());
            strings.push_back(command.program);
            strings.insert(strings.end(), command.args.begin(), command.args.end());
            for (auto const& [name, value] : environment)
                strings.push_back(name + "=" + value);
            std::size_t const argc = 1 + command.args.size();
            for (std::size_t i = 0; i < strings.size(); ++i)
                (i < argc ? argv : envp).push_back(strings[i].data());
            argv.push_back(nullptr);
            envp.push_back(nullptr);
        }
    };

    // The file actions and attributes of one spawn, released however the spawn ends.
    struct SpawnSetup {
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;

        SpawnSetup()
        {
            posix_spawn_file_actions_init(&actions);
            posix_spawnattr_init(&attributes);
        }
        ~SpawnSetup()
        {
            posix_spawn_file_actions_destroy(&actions);
            posix_spawnattr_destroy(&attributes);
        }
        SpawnSetup(SpawnSetup const&) = delete;
        SpawnSetup& operator=(SpawnSetup const&) = delete;
    };

    struct Pipe {
        int read = -1;
        int write = -1;
    };

    // Both ends close on exec, so that children started at the same time by other threads do not keep
    // this child's pipes open; dup2 onto the child's standard stream clears the flag there.
    Result<Pipe> make_pipe()
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return make_error(os_error_text(errno));
        return Pipe { ends[0], ends[1] };
    }

    void close_pipe(Pipe const& pipe)
    {
        if (pipe.read >= 0)
            close(pipe.read);
        if (pipe.write >= 0)
            close(pipe.write);
    }

    void route_output(SpawnSetup& setup, Stdio mode, Pipe const& pipe, int stream)
    {
        if (mode == Stdio::piped)
            posix_spawn_file_actions_adddup2(&setup.actions, pipe.write, stream);
        else
            posix_spawn_file_actions_addopen(&setup.actions, stream, "/dev/null", O_WRONLY, 0);
    }

}

ProcessHandle::ProcessHandle(std::uint32_t id, void* native)
    : m_id(id)
    , m_native(native)
{
}

ProcessHandle::~ProcessHandle() = default;

Result<int> ProcessHandle::collect()
{
    auto const pid = static_cast<pid_t>(m_id);
    // Wait for the end without collecting it, so that stop_tree, which holds the lock, can still
    // reach the group while this thread waits.
    siginfo_t info {};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR)
            return make_error(os_error_text(errno));
    }
    std::lock_guard lock(m_lock);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return make_error(os_error_text(errno));
    }
    m_collected = true;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

bool ProcessHandle::stop_tree()
{
    std::lock_guard lock(m_lock);
    if (m_collected)
        return false;
    // The child leads its own process group, and its id stays its own until it is collected,
    // which cannot happen while the lock is held.
    auto const pid = static_cast<pid_t>(m_id);
    kill(-pid, SIGKILL);
    auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
        siginfo_t info {};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Child::close_stdout()
{
    close_fd(m_out);
}

void Child::close_pipes()
{
    close_fd(m_out);
    close_fd(m_err);
}

Result<Child> spawn_process(ProcessCommand const& command)
{
    if (!is_whole_command(command))
        return make_error(os_error_text(EINVAL));
    Pipe out;
    Pipe err;
    for (auto [mode, pipe] : { std::pair { command.stdout_mode, &out }, std::pair { command.stderr_mode, &err } }) {
        if (mode != Stdio::piped)
            continue;
        auto made = make_pipe();
        if (!made) {
            close_pipe(out);
            close_pipe(err);
            return made.error();
        }
        *pipe = *made;
    }

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    route_output(setup, command.stdout_mode, out, STDOUT_FILENO);
    route_output(setup, command.stderr_mode, err, STDERR_FILENO);

    // A group of its own lets the whole tree be stopped at once; the child starts with no blocked
    // signals and the default SIGPIPE action, whatever this program has set for itself.
    sigset_t no_signals;
    sigemptyset(&no_signals);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setsigmask(&setup.attributes, &no_signals);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);

    SpawnVectors vectors(command);
    pid_t pid = 0;
    int const error = posix_spawnp(
        &pid, command.program.c_str(), &setup.actions, &setup.attributes, vectors.argv.data(), vectors.envp.data());
    // The child holds its own copies of the writing ends now.
    close_pipe({ -1, out.write });
    close_pipe({ -1, err.write });
    if (error != 0) {
        close_pipe({ out.read, -1 });
        close_pipe({ err.read, -1 });
        return make_error(os_error_text(error));
    }
    auto process = std::make_shared<ProcessHandle>(static_cast<std::uint32_t>(pid), nullptr);
    return Child(
        std::move(process), out.read >= 0 ? out.read : Child::NO_PIPE, err.read >= 0 ? err.read : Child::NO_PIPE);
}

Result<ProcessOutput> read_process_output(Child& child)
{
    ProcessOutput output;
    struct Stream {
        int fd;
        std::string* sink;
    };
    std::vector<Stream> open;
    if (child.stdout_pipe() != Child::NO_PIPE)
        open.push_back({ as_fd(child.stdout_pipe()), &output.out });
    if (child.stderr_pipe() != Child::NO_PIPE)
        open.push_back({ as_fd(child.stderr_pipe()), &output.err });

    char buffer[65536];
    while (!open.empty()) {
        pollfd fds[2] {};
        for (std::size_t i = 0; i < open.size(); ++i)
            fds[i] = { open[i].fd, POLLIN, 0 };
        if (poll(fds, static_cast<nfds_t>(open.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            return make_error(os_error_text(errno));
        }
        // Walk backwards so that an ended stream can be dropped without disturbing the others.
        for (std::size_t i = open.size(); i-- > 0;) {
            if (fds[i].revents == 0)
                continue;
            ssize_t const count = read(open[i].fd, buffer, sizeof buffer);
            if (count < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (count < 0)
                return make_error(os_error_text(errno));
            if (count == 0)
                open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
            else
                open[i].sink->append(buffer, static_cast<std::size_t>(count));
        }
    }
    child.close_pipes();
    return output;
}

Result<std::size_t> read_pipe(Child& child, char* buffer, std::size_t capacity)
{
    if (child.stdout_pipe() == Child::NO_PIPE)
        return std::size_t { 0 };
    while (true) {
        ssize_t const count = read(as_fd(child.stdout_pipe()), buffer, capacity);
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno == EINTR)
            continue;
        if (errno == EPIPE)
            return std::size_t { 0 };
        return make_error(os_error_text(errno));
    }
}

std::uint32_t current_process_id()
{
    return static_cast<std::uint32_t>(getpid());
}

}
