#pragma once

// Helpers for integration tests that run the real program (or the Qt adapter) against the local
// HTTPS test page. Linux only, no Qt.
//
//   TEST(Startup, LoadsTheMainPage)
//   {
//       vaxo::testing::TestSession session;          // first thing in the test: see below
//       session.set_page("app.html", "<!doctype html>...");  // optional: replace or add pages
//       session.start_page_server();
//       auto vaxo = session.launch_vaxo();
//       auto loaded = session.wait_for_report(
//           [](auto const& r) { return r.value("event", "") == "loaded"; }, vaxo.get());
//       ASSERT_TRUE(loaded);
//   }
//
// A TestSession
// - makes a temporary folder of its own (root()) with HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
//   XDG_CACHE_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR (mode 0700) and the user folders Desktop,
//   Documents, Downloads, Pictures, Videos and Music (named in XDG_CONFIG_HOME/user-dirs.dirs), so
//   nothing touches the real user's files. The folder is removed at the end unless the test failed
//   or VAXO_KEEP_TEST_DIRS is set;
// - names a session bus that does not exist (DBUS_SESSION_BUS_ADDRESS), so that no program reaches
//   the user's bus or starts one that would outlive the test; a test that needs a bus starts its
//   own and sets the variable;
// - moves the test process into a network namespace of its own (when the system allows it, as it
//   does for root), so every test has its own 127.0.0.1 and the page server's fixed port never
//   meets another test's. Make the session before the test starts any thread;
// - start_page_server() runs tests/support/page_server.py on the port of the address the test build
//   was compiled with (VAXO_FRONTEND_URL) and trusts its certificate in HOME's NSS database. It
//   serves root()/pages first (set_page writes there), then tests/support/pages: "index.html" for
//   "/" and "app.html", both report {"event":"loaded","page":...,"href":...,"desktop":...,"native":...}
//   when they load. Pages report with vaxoReport({...}) from "/report.js"; reports() and
//   wait_for_report() read them, requests() lists every request line the server got. Pages that
//   ask for "pc" actions build on "/pc.js" too (the fixture in pc_page.h);
// - launch() and launch_vaxo() start programs with the session's environment (set_env() and
//   prepend_path() change it, e.g. to put a stand-in program first on PATH) in a process group of
//   their own, standard output and error going to files in root(). Every process still running
//   when the session ends is killed with its group. Should the test process die first (a crash, a
//   time-out's kill), the process reaper (process_reaper.h) kills everything it started, their
//   children included;
// - apply_to_this_process() gives the test process itself the session's environment, for tests
//   that make a QApplication in-process.
// Waits take generous bounds and return as soon as their condition holds.

#include "temp_folder.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vaxo::testing {

using namespace std::chrono_literals;

// Generous: a loaded machine can take a minute or more to start the web engine.
inline constexpr std::chrono::milliseconds DEFAULT_WAIT = 180s;

class Process {
public:
    Process(pid_t pid, std::filesystem::path stdout_path, std::filesystem::path stderr_path);
    ~Process(); // kills the process group if it still runs
    Process(Process const&) = delete;
    Process& operator=(Process const&) = delete;

    pid_t pid() const { return m_pid; }
    bool running();
    // The exit status (128 + signal number after a signal), or none while it still runs after `timeout`.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = DEFAULT_WAIT);
    // Sends the signal to the whole process group; SIGTERM first, then SIGKILL after `grace`.
    void terminate(std::chrono::milliseconds grace = 5s);
    void kill_now(int signal = 9);
    std::string stdout_text() const;
    std::string stderr_text() const;

private:
    pid_t m_pid;
    std::optional<int> m_status;
    bool m_lost = false; // collected by someone else: the id is no longer this process's
    std::filesystem::path m_stdout;
    std::filesystem::path m_stderr;
};

class TestSession {
public:
    TestSession();
    ~TestSession();
    TestSession(TestSession const&) = delete;
    TestSession& operator=(TestSession const&) = delete;

    std::filesystem::path const& root() const { return m_folder.path(); }
    std::filesystem::path home() const { return root() / "home"; }
    std::filesystem::path config_home() const { return root() / "config"; }
    std::filesystem::path data_home() const { return root() / "data"; }
    std::filesystem::path runtime_dir() const { return root() / "run"; }
    // Where the program keeps its state files: XDG_DATA_HOME/com.vaxobusiness.desktop.
    std::filesystem::path app_data_folder() const;
    // "Desktop", "Documents", "Downloads", "Pictures", "Videos" or "Music" under HOME.
    std::filesystem::path user_folder(std::string const& name) const { return home() / name; }
    bool in_private_network() const { return m_private_network; }

    void set_env(std::string const& name, std::string const& value);
    void unset_env(std::string const& name);
    void prepend_path(std::filesystem::path const& folder);
    std::map<std::string, std::string> const& environment() const { return m_env; }
    void apply_to_this_process() const;

    // Writes a page served at "/<path>" (path without the leading slash), replacing a default one.
    void set_page(std::string const& path, std::string const& content);
    void start_page_server();
    std::string frontend_url() const; // the address the test build was compiled with
    std::vector<nlohmann::json> reports() const;
    // The first report that matches; none after `timeout`, or as soon as `watched` (when given) has
    // ended without one, so a program that failed to start does not cost the whole wait.
    std::optional<nlohmann::json> wait_for_report(std::function<bool(nlohmann::json const&)> const& matches,
        Process* watched = nullptr, std::chrono::milliseconds timeout = DEFAULT_WAIT) const;
    std::vector<std::string> requests() const;

    std::unique_ptr<Process> launch(std::filesystem::path const& program, std::vector<std::string> const& args = {});
    std::unique_ptr<Process> launch_vaxo(std::vector<std::string> const& args = {});

    // Starts an X display of this session's own and points what it launches next at it (":N"), so
    // that no other test's windows take the focus or answer to the same window search. Empty when
    // the display did not start. The display ends with the session.
    std::string use_own_display();
    // The first visible window whose name matches the pattern (xdotool's regular expressions) on the
    // display the session launches on, or the empty text. A search that does not end within a few
    // seconds is stopped and finds nothing, so a caller polling for a window polls again.
    std::string visible_window(std::string const& name_pattern);

    // The visible windows whose titles match `title_pattern` (a regular expression, as xdotool takes
    // it), found with xdotool on the session's display; none when the search does not end in time.
    std::vector<std::string> visible_windows(std::string const& title_pattern);
    // Gives the window the focus and presses `keys` (xdotool key names, one after the other) once
    // the program's dialogs take answers: a little more than their answer guard after they became
    // active. True when xdotool succeeded.
    bool answer_window(std::string const& window, std::vector<std::string> const& keys);

    // Polls `condition` until it holds or `timeout` passes; true when it held.
    static bool wait_until(std::function<bool()> const& condition, std::chrono::milliseconds timeout = DEFAULT_WAIT);

private:
    // Short, because the single-instance socket lives below it and socket paths are limited.
    TempFolder m_folder { "vx-" };
    std::map<std::string, std::string> m_env;
    bool m_private_network = false;
    std::unique_ptr<Process> m_server;
    std::unique_ptr<Process> m_display;
    int m_launched = 0;
};

}
