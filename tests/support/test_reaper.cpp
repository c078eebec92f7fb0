// Makes whatever a test process started die with it, however it ends.
//
//     test_reaper NAME=VALUE
//
// A test process starts this program through arm_process_reaper() (process_reaper.h) with the
// reading end of a pipe as standard input, and keeps the only writing end itself, closed on exec.
// The input therefore ends when the test process ends: normally, by a crash, or killed by a time-out.
// Then every process whose environment holds the entry NAME=VALUE is killed with SIGKILL, round after
// round until none is left. Every program the test started inherited that entry, and so did their
// own children, whichever process group, session or parent they have by now: the real program, the
// web engine's helper processes, the page server, stand-ins started in process groups of their own.
//
// Standard output and error are the null device, so that a test runner waiting for the test's
// output never waits for this program.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace {

// The whole of /proc/<pid>/environ: NUL-ended entries. Empty once the process has become a zombie,
// and when it belongs to someone this program may not look at.
std::string environment_of(pid_t pid)
{
    std::string text;
    int const fd = open(("/proc/" + std::to_string(pid) + "/environ").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[65536];
    while (true) {
        ssize_t const count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    close(fd);
    return text;
}

bool holds_entry(std::string const& environment, std::string const& entry)
{
    std::string const framed = '\0' + environment;
    return framed.find('\0' + entry + '\0') != std::string::npos;
}

// Kills every marked process it finds: how many there were.
int kill_marked(std::string const& entry)
{
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return 0;
    int found = 0;
    pid_t const self = getpid();
    while (dirent const* item = readdir(proc)) {
        char* end = nullptr;
        long const number = std::strtol(item->d_name, &end, 10);
        if (end == item->d_name || *end != '\0' || number <= 0)
            continue;
        auto const pid = static_cast<pid_t>(number);
        if (pid == self || !holds_entry(environment_of(pid), entry))
            continue;
        kill(pid, SIGKILL);
        ++found;
    }
    closedir(proc);
    return found;
}

}

int main(int argc, char** argv)
{
    if (argc != 2 || std::strchr(argv[1], '=') == nullptr || argv[1][0] == '=') {
        static constexpr std::string_view usage = "usage: test_reaper NAME=VALUE\n";
        (void)!write(STDERR_FILENO, usage.data(), usage.size());
        return 64;
    }
    std::string const entry = argv[1];

    char buffer[256];
    while (true) {
        ssize_t const count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count == 0 || (count < 0 && errno != EINTR))
            break;
    }

    // A process that is being killed can still show its environment for a moment, and one that was
    // starting a child as the round went by leaves that child marked too: go on until a round finds
    // nothing, within a generous bound.
    auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (kill_marked(entry) > 0 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}
