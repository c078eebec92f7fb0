#pragma once

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace vaxo::testing {

// Puts the stand-in powershell.exe (tests/support/powershell_standin.cpp, whose modes are listed
// there) first on PATH, from a temporary folder of its own, and gives the test its own HOME and XDG
// folders unless asked to leave them. Every variable it sets is put back when it goes.
class StandinPowerShell {
public:
    // A web engine writes into its profile under HOME until the application ends, long after the
    // stand-in's folder is gone: a test with one keeps the process's HOME, which outlives the engine.
    enum class Home { own, process };

    explicit StandinPowerShell(Home home = Home::own)
    {
        std::filesystem::create_directories(bin());
        std::filesystem::create_directories(root() / "empty");
        std::filesystem::copy_file(VAXO_POWERSHELL_STANDIN, bin() / "powershell.exe");
        char const* path = std::getenv("PATH");
        set("PATH", bin().string() + ":" + (path ? path : "/usr/bin:/bin"));
        if (home == Home::process)
            return;
        std::filesystem::create_directories(root() / "home");
        set("HOME", (root() / "home").string());
        set("XDG_CONFIG_HOME", (root() / "home" / ".config").string());
        set("XDG_DATA_HOME", (root() / "home" / ".local" / "share").string());
        set("XDG_CACHE_HOME", (root() / "home" / ".cache").string());
    }

    ~StandinPowerShell()
    {
        for (auto const& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    StandinPowerShell(StandinPowerShell const&) = delete;
    StandinPowerShell& operator=(StandinPowerShell const&) = delete;

    // Sets a variable of this process (so children inherit it) until the object goes.
    void set(std::string const& name, std::string const& value)
    {
        if (!m_saved.count(name)) {
            char const* old = std::getenv(name.c_str());
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        setenv(name.c_str(), value.c_str(), 1);
    }

    void mode(std::string const& name) { set("STANDIN_MODE", name); }

    // A search path on which no powershell.exe can be found.
    void hide() { set("PATH", (root() / "empty").string()); }

    std::filesystem::path bin() const { return root() / "bin"; }
    std::filesystem::path program() const { return bin() / "powershell.exe"; }
    std::filesystem::path const& root() const { return m_folder.path(); }

private:
    TempFolder m_folder { "vaxo-standin-" };
    std::map<std::string, std::optional<std::string>> m_saved;
};

// A process that has ended counts as gone even while nobody has collected it yet (a zombie, "Z"),
// and while another thread is collecting it (for that moment it shows as dead, "X").
inline bool process_gone(pid_t pid)
{
    if (kill(pid, 0) != 0 && errno == ESRCH)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    auto const close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X');
}

// Waits for a condition with a generous bound; false when the bound ran out.
template<typename Condition> bool eventually(Condition condition, std::chrono::seconds bound = std::chrono::seconds(20))
{
    auto const give_up = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// What the stand-ins counted in their STANDIN_COUNT file: how many run now, and the most at once.
struct RunningCount {
    long running = 0;
    long most = 0;
};

inline RunningCount read_running_count(std::filesystem::path const& file)
{
    RunningCount count;
    int const fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return count;
    // The stand-ins rewrite it under an exclusive lock.
    if (flock(fd, LOCK_SH) == 0) {
        char buffer[64] = {};
        if (pread(fd, buffer, sizeof buffer - 1, 0) > 0)
            std::sscanf(buffer, "%ld %ld", &count.running, &count.most);
    }
    close(fd);
    return count;
}

// The two ids that the stand-in's "hang" mode writes: its own and its grandchild's.
inline std::pair<pid_t, pid_t> read_hang_pids(std::filesystem::path const& file)
{
    EXPECT_TRUE(eventually([&] { return std::filesystem::exists(file); }));
    std::ifstream in(file);
    pid_t own = 0;
    pid_t grandchild = 0;
    in >> own >> grandchild;
    return { own, grandchild };
}

}
