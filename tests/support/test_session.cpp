/*
 * Runs each integration test in a throwaway world. The constructor moves the test into its own
 * network namespace, arms the process reaper, copies the environment into m_env and then points
 * HOME, the XDG folders, TMPDIR and the bus address inside root(). launch() forks every program
 * from that map into a process group of its own, with output in numbered files under root(), and
 * returns a Process. That Process polls its program with waitid without collecting it until its
 * destructor has signalled the group. The page server, the Xvfb display and the xdotool runs all
 * go through launch(), and reports and requests are read back from reports.jsonl and requests.log
 * in root().
 */
#include "test_session.h"

#include "file_text.h"
#include "process_reaper.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <net/if.h>
#include <sched.h>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The live environment, read by the constructor after arm_process_reaper() has added the mark
// entry, so m_env carries that mark into every launch.
extern char** environ;

namespace vaxo::testing {

namespace fs = std::filesystem;

namespace {

    // Pairs of the XDG key part and the folder name under HOME; the constructor makes each folder
    // and writes a line such as XDG_DOWNLOAD_DIR="$HOME/Downloads" for it.
    constexpr char const* USER_FOLDERS[][2] = {
        { "DESKTOP", "Desktop" },
        { "DOCUMENTS", "Documents" },
        { "DOWNLOAD", "Downloads" },
        { "PICTURES", "Pictures" },
        { "VIDEOS", "Videos" },
        { "MUSIC", "Music" },
    };

    // A network namespace of our own has only a loopback device, and it starts down.
    bool enter_private_network()
    {
        // When the system refuses a new namespace, the process stays in the shared network and
        // in_private_network() reports false.
        if (unshare(CLONE_NEWNET) != 0)
            return false;
        int const sock = socket(AF_INET, SOCK_DGRAM, 0);
        if (sock < 0)
            return false;
        // Zero-filled, so ifr_name stays NUL-terminated: strncpy copies at most IFNAMSIZ - 1
        // bytes.
        ifreq request {};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        // Reads the current flags and adds to them, so that raising the device keeps the flags it
        // already has; either ioctl failing makes the result false.
        bool up = ioctl(sock, SIOCGIFFLAGS, &request) == 0;
        if (up) {
            request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
            up = ioctl(sock, SIOCSIFFLAGS, &request) == 0;
        }
        close(sock);
        return up;
    }

    int port_of(std::string const& url)
    {
        auto const authority_start = url.find("://");
        auto const host_start = authority_start == std::string::npos ? 0 : authority_start + 3;
        auto const path_start = url.find('/', host_start);
        std::string const authority = url.substr(host_start, path_start - host_start);
        auto const colon = authority.rfind(':');
        if (colon == std::string::npos)
            return 443;
        return std::stoi(authority.substr(colon + 1));
    }

}

// Process

Process::Process(pid_t pid, fs::path stdout_path, fs::path stderr_path)
    : m_pid(pid)
    , m_stdout(std::move(stdout_path))
    , m_stderr(std::move(stderr_path))
{
}

// Kills a running leader, then its group, and only then collects the leader, so its id stays
// reserved while the group signal is sent.
Process::~Process()
{
    if (running())
        kill_now(SIGKILL);
    // The group may hold children (the web engine's helpers) after the leader is gone. The leader is
    // still uncollected here, so its id, and with it the group's, belongs to no other process yet.
    if (!m_lost)
        ::kill(-m_pid, SIGKILL);
    // For a lost process this is no longer a child, and waitpid returns at once with an error.
    waitpid(m_pid, nullptr, 0);
}

// The first outcome is cached in m_status, so once it reports an end, every later call returns
// false without a system call.
bool Process::running()
{
    if (m_status)
        return false;
    // Looks without collecting: an ended leader stays a zombie until the destructor has signalled its
    // group. Collected earlier, its id could go to a new process (ids wrap, at 32768 on many machines,
    // in minutes of a test run), and the group signal would hit that process: another test's display
    // server, for one, which leads a group of that number as everything launched here does.
    siginfo_t info {};
    // waitid fails when the id is no longer a child to wait for; the process is then marked lost
    // with status -1, so no later signal uses its id.
    if (waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        m_lost = true;
        m_status = -1;
        return false;
    }
    // With WNOHANG and a zeroed info, si_pid stays 0 while the child still runs.
    if (info.si_pid == 0)
        return true;
    // A normal exit keeps its code; a death by signal becomes 128 + signal, so SIGKILL (9) gives
    // 137 and SIGTERM (15) gives 143.
    m_status = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    return false;
}

// Empty when the process still runs at the timeout; otherwise the cached status, -1 when lost.
std::optional<int> Process::wait_for_exit(std::chrono::milliseconds timeout)
{
    TestSession::wait_until([this] { return !running(); }, timeout);
    return m_status;
}

// SIGTERM goes to the group only; a leader still running after the grace gets SIGKILL on the group
// and itself.
void Process::terminate(std::chrono::milliseconds grace)
{
    if (!running())
        return;
    ::kill(-m_pid, SIGTERM);
    if (!wait_for_exit(grace))
        kill_now(SIGKILL);
}

// Signals the group and also the leader by its own id, then waits up to 30 s for the leader to
// end; a lost id is left alone, since it may now name another process.
void Process::kill_now(int signal)
{
    if (m_lost)
        return;
    ::kill(-m_pid, signal);
    ::kill(m_pid, signal);
    wait_for_exit(30s);
}

// Read from the file launch() gave the program as standard output, so it can be polled while the
// program runs.
std::string Process::stdout_text() const
{
    return read_file(m_stdout);
}
std::string Process::stderr_text() const
{
    return read_file(m_stderr);
}

// TestSession

TestSession::TestSession()
{
    // Before anything else, so that every process this test starts shares the namespace.
    m_private_network = enter_private_network();
    // Before the environment is copied: every program launched carries the reaper's mark.
    arm_process_reaper();

    // Entries without '=' are skipped; the overrides below replace inherited values of the same
    // names.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string const text = *entry;
        auto const equals = text.find('=');
        if (equals != std::string::npos)
            m_env[text.substr(0, equals)] = text.substr(equals + 1);
    }

    // The folders exist before any program starts, since the environment set below names them.
    fs::create_directories(home());
    fs::create_directories(config_home());
    fs::create_directories(data_home());
    fs::create_directories(root() / "cache");
    fs::create_directories(root() / "state");
    fs::create_directories(runtime_dir());
    // Replaced rather than left to the umask, so that the runtime folder is owner-only (0700).
    fs::permissions(runtime_dir(), fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(root() / "pages");

    std::string user_dirs;
    for (auto const& [key, name] : USER_FOLDERS) {
        fs::create_directories(home() / name);
        user_dirs += "XDG_" + std::string(key) + "_DIR=\"$HOME/" + name + "\"\n";
    }
    write_file(config_home() / "user-dirs.dirs", user_dirs);

    m_env["HOME"] = home().string();
    m_env["XDG_CONFIG_HOME"] = config_home().string();
    m_env["XDG_DATA_HOME"] = data_home().string();
    m_env["XDG_CACHE_HOME"] = (root() / "cache").string();
    m_env["XDG_STATE_HOME"] = (root() / "state").string();
    m_env["XDG_RUNTIME_DIR"] = runtime_dir().string();
    // Temporary files of launched programs land in the session folder too.
    m_env["TMPDIR"] = root().string();
    // Not the user's session bus, and no bus started on demand either: without an address, the bus
    // library launches a daemon of its own, which leaves the process group and outlives the test.
    // A test that needs a bus starts one and names it here.
    m_env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (root() / "no-session-bus").string();
}

// Members are destroyed in reverse order after this body, so the display's Process kills Xvfb
// before m_folder goes; a failure so far or VAXO_KEEP_TEST_DIRS keeps the folder and prints its
// path.
TestSession::~TestSession()
{
    if (m_server)
        m_server->terminate(2s);
    m_server.reset();
    bool const failed = ::testing::Test::HasFailure();
    if (failed || std::getenv("VAXO_KEEP_TEST_DIRS") != nullptr) {
        std::cerr << "test folder kept: " << root() << "\n";
        m_folder.keep();
    }
}

fs::path TestSession::app_data_folder() const
{
    return data_home() / "com.vaxobusiness.desktop";
}

// Changes only the map: programs launched afterwards get it, while running ones and this process
// do not.
void TestSession::set_env(std::string const& name, std::string const& value)
{
    m_env[name] = value;
}
void TestSession::unset_env(std::string const& name)
{
    m_env.erase(name);
}

// With no PATH in the map the result is the folder alone; launch() runs programs by path, so this
// only changes what launched programs look up.
void TestSession::prepend_path(fs::path const& folder)
{
    auto const found = m_env.find("PATH");
    m_env["PATH"] = folder.string() + (found == m_env.end() ? "" : ":" + found->second);
}

// setenv overwrites existing values; names missing from the map are left as they are in this
// process.
void TestSession::apply_to_this_process() const
{
    for (auto const& [name, value] : m_env)
        setenv(name.c_str(), value.c_str(), 1);
}

void TestSession::set_page(std::string const& path, std::string const& content)
{
    write_file(root() / "pages" / path, content);
}

std::string TestSession::frontend_url() const
{
    return VAXO_TEST_FRONTEND_URL;
}

// Once per session: a second call returns at once.
void TestSession::start_page_server()
{
    if (m_server)
        return;
    m_server = launch(VAXO_TEST_PYTHON,
        { VAXO_TEST_SUPPORT_DIR "/page_server.py", "--port", std::to_string(port_of(frontend_url())), "--test-dir",
            root().string(), "--default-pages", VAXO_TEST_SUPPORT_DIR "/pages", "--home", home().string() });
    // Waits for "ready" on the server's standard output, or for it to end; ending, or never saying
    // ready within the wait, throws with its error output.
    bool const ready = wait_until(
        [this] { return m_server->stdout_text().find("ready") != std::string::npos || !m_server->running(); });
    if (!ready || !m_server->running())
        throw std::runtime_error("the page server did not start: " + m_server->stderr_text());
}

// One JSON value per line; parsing without exceptions gives a discarded value for a line that does
// not parse, for instance one still being written, and it is skipped.
std::vector<nlohmann::json> TestSession::reports() const
{
    std::vector<nlohmann::json> out;
    std::istringstream lines(read_file(root() / "reports.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        auto parsed = nlohmann::json::parse(line, nullptr, false);
        if (!parsed.is_discarded())
            out.push_back(std::move(parsed));
    }
    return out;
}

std::optional<nlohmann::json> TestSession::wait_for_report(std::function<bool(nlohmann::json const&)> const& matches,
    Process* watched, std::chrono::milliseconds timeout) const
{
    std::optional<nlohmann::json> found;
    // Rereads the whole report file on each round and keeps the first match in file order.
    auto const look = [&] {
        for (auto const& report : reports()) {
            if (matches(report)) {
                found = report;
                return true;
            }
        }
        return false;
    };
    wait_until([&] { return look() || (watched != nullptr && !watched->running()); }, timeout);
    if (!found)
        look(); // a report may have arrived just before the program ended
    return found;
}

// Every line verbatim, empty ones included.
std::vector<std::string> TestSession::requests() const
{
    std::vector<std::string> out;
    std::istringstream lines(read_file(root() / "requests.log"));
    for (std::string line; std::getline(lines, line);)
        out.push_back(line);
    return out;
}

std::unique_ptr<Process> TestSession::launch(fs::path const& program, std::vector<std::string> const& args)
{
    // Numbers make the file names unique: the second xdotool run writes xdotool-2.out and
    // xdotool-2.err.
    int const number = ++m_launched;
    std::string const stem = program.filename().string() + "-" + std::to_string(number);
    fs::path const out_path = root() / (stem + ".out");
    fs::path const err_path = root() / (stem + ".err");

    // Everything the child needs is built before fork, so the child only makes system calls.
    std::vector<std::string> argv_text { program.string() };
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<std::string> env_text;
    for (auto const& [name, value] : m_env)
        env_text.push_back(name + "=" + value);
    std::vector<char*> argv;
    for (auto& text : argv_text)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& text : env_text)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string const home_text = home().string();

    pid_t const pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed: " + std::string(std::strerror(errno)));
    if (pid == 0) {
        // The group's id equals the pid, which is the group that Process signals as -pid.
        setpgid(0, 0);
        int const out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int const err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int const null = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || null < 0)
            _exit(126);
        // Standard input is the null device, so no program waits on the test's input.
        dup2(null, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (chdir(home_text.c_str()) != 0)
            _exit(126);
        // execve does not search PATH, so program must be a path; 127 means it could not run, 126
        // that the files or HOME failed.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    setpgid(pid, pid); // also here, so the group exists before this function returns
    return std::make_unique<Process>(pid, out_path, err_path);
}

std::string TestSession::use_own_display()
{
    // With -displayfd, Xvfb picks a free display number and writes it to descriptor 1, the .out
    // file.
    m_display = launch("/usr/bin/Xvfb", { "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp" });
    auto const reported = [this] { return m_display->stdout_text().find('\n') != std::string::npos; };
    if (!wait_until(reported))
        return {};
    std::string number = m_display->stdout_text();
    // Cuts at the newline: "99\n" becomes ":99".
    number.erase(number.find('\n'));
    set_env("DISPLAY", ":" + number);
    return ":" + number;
}

std::string TestSession::visible_window(std::string const& name_pattern)
{
    auto const found = visible_windows(name_pattern);
    return found.empty() ? std::string() : found.front();
}

std::unique_ptr<Process> TestSession::launch_vaxo(std::vector<std::string> const& args)
{
    return launch(VAXO_TEST_BINARY, args);
}

std::vector<std::string> TestSession::visible_windows(std::string const& title_pattern)
{
    // Runs on the DISPLAY in the session's map; each output line is a window id.
    auto search = launch("/usr/bin/xdotool", { "search", "--onlyvisible", "--name", title_pattern });
    if (!search->wait_for_exit(10s)) {
        // A search hung past 10 s is killed with its group and finds nothing.
        search->kill_now();
        return {};
    }
    std::vector<std::string> windows;
    std::istringstream lines(search->stdout_text());
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty())
            windows.push_back(line);
    }
    return windows;
}

bool TestSession::answer_window(std::string const& window, std::vector<std::string> const& keys)
{
    // The program's dialogs take no answer until they have been active for a second.
    constexpr char const* PAST_THE_ANSWER_GUARD = "1.5";
    // xdotool runs the commands in order: focus and wait until it took, sleep 1.5 s, then press
    // the keys with held modifiers cleared.
    std::vector<std::string> args { "windowfocus", "--sync", window, "sleep", PAST_THE_ANSWER_GUARD, "key",
        "--clearmodifiers" };
    args.insert(args.end(), keys.begin(), keys.end());
    // A wait that ends with no status gives an empty optional, which is not equal to 0, so a hung
    // xdotool gives false; the Process is destroyed at the end of this line.
    return launch("/usr/bin/xdotool", args)->wait_for_exit() == 0;
}

// The condition is checked before any sleep, so one that already holds returns at once, and even a
// zero timeout checks it once; the last check can come up to 20 ms after the deadline.
bool TestSession::wait_until(std::function<bool()> const& condition, std::chrono::milliseconds timeout)
{
    auto const deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

}
