#pragma once

#include "actions/powershell.h"
#include "os/process.h"
#include "platform/web_windows.h"
#include "support/json.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vaxo::shell {

// The PowerShell script of the listener: the Windows recogniser with grammars of the phrases in
// VAXO_WAKE, VAXO_HUSH and VAXO_OFF (JSON arrays), optional dictation (VAXO_DICT "1"), preferring the
// culture VAXO_CULTURE; it prints READY, NOREC, MICERR and HEARD lines and ends once the process
// VAXO_PARENT is gone.
extern std::string_view const LISTENER_SCRIPT;

inline constexpr std::size_t ARRAY_WAKE_LIMIT = 60;
inline constexpr std::size_t WAKE_LIMIT = 80;
inline constexpr std::size_t HUSH_LIMIT = 30;
inline constexpr std::size_t OFF_LIMIT = 20;
inline constexpr std::size_t PHRASE_CHARS = 40;
inline constexpr std::size_t CULTURE_CHARS = 10;
inline constexpr std::string_view DEFAULT_CULTURE = "en-GB";

// The argument of "listen": a list of wake phrases, or an object with "wake", "hush", "off",
// "culture" and "dict". Anything else gives no wake phrases.
struct ListenerSettings {
    std::vector<std::string> wake;
    std::vector<std::string> hush;
    std::vector<std::string> off;
    std::string culture { DEFAULT_CULTURE };
    bool dict = false;
};

ListenerSettings parse_listener_settings(std::string_view argument);

// The accepted phrases of a phrase array, at most `max`; none for anything but an array.
std::vector<std::string> phrase_list(Json const* value, std::size_t max);

// The next accepted phrase from `position` on (which it moves past it), or none at the end or when
// `left` is 0; each phrase given lowers `left` by one. Elements that are not strings are skipped.
std::optional<std::string> next_phrase(Json::const_iterator& position, Json::const_iterator end, std::size_t& left);

// The variables of the listener child, in their order.
std::vector<actions::EnvPair> listener_environment(ListenerSettings const& settings, std::uint32_t parent);

// The call of window.__vaxoHeard with one line.
std::string heard_script(std::string_view line);

// What the program's state shares with the listener's reader threads, which may outlive it.
class ListenerLink {
public:
    explicit ListenerLink(platform::Windows& windows)
        : m_windows(&windows)
    {
    }

    // LISTENER: the lock is held only while the child is taken or stored, never across stopping it.
    std::shared_ptr<os::ProcessHandle> take();
    void store(std::shared_ptr<os::ProcessHandle> child);
    // What LISTENER holds, left in place.
    std::shared_ptr<os::ProcessHandle> current();
    // Empties LISTENER when it still holds this child.
    void forget(std::shared_ptr<os::ProcessHandle> const& child);

    // Runs a script in the orb; does nothing once the program's state is gone.
    void tell_orb(std::string script);
    // Cuts the way to the platform, waiting for a script call in progress.
    void detach();

private:
    std::mutex m_lock;
    std::shared_ptr<os::ProcessHandle> m_child;
    std::mutex m_orb_lock;
    platform::Windows* m_windows;
};

// LISTENER as the program's state holds it.
class Listener {
public:
    explicit Listener(platform::Windows& windows)
        : m_link(std::make_shared<ListenerLink>(windows))
    {
    }
    ~Listener() { m_link->detach(); }
    Listener(Listener const&) = delete;
    Listener& operator=(Listener const&) = delete;

    std::shared_ptr<ListenerLink> const& link() const { return m_link; }

private:
    std::shared_ptr<ListenerLink> m_link;
};

// Takes the listener out of LISTENER and, when there was one, stops its process tree and waits
// for that. Blocks the calling (UI) thread for as long.
void stop_listener(Listener& listener);

// The "listen" title command, on the UI thread: stops the running listener, then starts one for
// the argument's wake phrases, if it names any. Failures are dropped silently.
void on_listen_command(Listener& listener, std::string_view argument);

// The body of a listener's reader thread: passes every non-empty line of the child's output to
// the orb as it comes, up to the end of the output or a line that is not UTF-8; then waits for the
// child's end and clears LISTENER if it still names this child.
void listener_reader(std::shared_ptr<ListenerLink> link, os::Child child);

}
