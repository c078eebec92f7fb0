// The cost of one run_powershell round trip against the stand-in powershell.exe, next to the floor:
// spawning the same stand-in with the same command line by posix_spawn and reading its output
// directly. The difference is the runner's own work: building the command, the waiter thread, the
// channel and reading both pipes.

#include "actions/action_threads.h"
#include "actions/powershell.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr std::string_view SCRIPT = "Write-Output 'hello'";

// The stand-in first on PATH, answering "hello" to every script.
class Standin {
public:
    Standin()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vaxo-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_folder = pattern;
        std::filesystem::copy_file(VAXO_POWERSHELL_STANDIN, m_folder / "powershell.exe");
        char const* path = std::getenv("PATH");
        setenv("PATH", (m_folder.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
        setenv("STANDIN_MODE", "write", 1);
        setenv("STANDIN_STDOUT", "hello\r\n", 1);
    }
    ~Standin()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::filesystem::path m_folder;
};

Standin const& standin()
{
    static Standin const instance;
    return instance;
}

void run_powershell_round_trip(benchmark::State& state)
{
    standin();
    vaxo::actions::QuestionGate gate;
    vaxo::actions::ActionThreads threads;
    vaxo::actions::PowerShellSlots slots(gate, threads);
    for (auto _ : state) {
        auto result = vaxo::actions::run_powershell(slots, SCRIPT, {}, 20);
        if (!result || *result != "hello")
            state.SkipWithError("unexpected output");
        benchmark::DoNotOptimize(result);
    }
}

// The runner's process work alone, without its waiter thread and channel: the same command through
// the OS layer's spawn, both pipes read, the end collected.
void spawn_and_wait_output(benchmark::State& state)
{
    standin();
    auto const command = vaxo::actions::powershell_command(SCRIPT, {});
    for (auto _ : state) {
        auto child = vaxo::os::spawn_process(command);
        if (!child)
            state.SkipWithError("spawn failed");
        auto output = vaxo::os::wait_process_output(std::move(*child));
        if (!output || output->out != "hello\r\n")
            state.SkipWithError("unexpected output");
        benchmark::DoNotOptimize(output);
    }
}

// The floor: the same program and command line, one pipe, read to its end, then the exit awaited.
void bare_posix_spawn(benchmark::State& state)
{
    standin();
    auto const command = vaxo::actions::powershell_command(SCRIPT, {});
    std::vector<std::string> strings = { command.program };
    strings.insert(strings.end(), command.args.begin(), command.args.end());
    std::vector<char*> argv;
    for (auto& text : strings)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            state.SkipWithError("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        pid_t pid = 0;
        int const error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        if (error != 0)
            state.SkipWithError("spawn failed");
        std::string output;
        char buffer[65536];
        ssize_t count = 0;
        while ((count = read(ends[0], buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR))
            output.append(buffer, static_cast<std::size_t>(count > 0 ? count : 0));
        close(ends[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (output != "hello\r\n")
            state.SkipWithError("unexpected output");
        benchmark::DoNotOptimize(output);
    }
}

}

BENCHMARK(run_powershell_round_trip)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(spawn_and_wait_output)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(bare_posix_spawn)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

BENCHMARK_MAIN();
