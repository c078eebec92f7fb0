#pragma once

#include "platform/geometry.h"
#include "platform/url.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// What a window with a web view is made from, the hooks through which its page reaches the program,
// and the events of a window.
namespace vaxo::platform {

// The kinds a web view may ask for, numbered as the Windows web view numbers them.
enum class PermissionKind {
    unknown = 0,
    microphone = 1,
    camera = 2,
    geolocation = 3,
    notifications = 4,
    other_sensors = 5,
    clipboard_read = 6,
    multiple_automatic_downloads = 7,
    file_read_write = 8,
    autoplay = 9,
    local_fonts = 10,
    midi_system_exclusive_messages = 11,
    window_management = 12,
};

// engine_default leaves the request to the web view, which puts it to the user through the window's
// question hook (WindowHooks::permission_question).
enum class PermissionAnswer { allow, deny, engine_default };

struct PermissionRequest {
    PermissionKind kind = PermissionKind::unknown;
    std::optional<Url> page; // the address of the frame that asks; none when it cannot be told
};

// Where the answer to a permission request that was put to the user goes, from any thread.
class PermissionReply {
public:
    virtual ~PermissionReply() = default;
    // False once nothing waits for the answer any more: the page is gone, or the web view settled
    // the request otherwise.
    virtual bool pending() const = 0;
    // Only the first answer counts, and none once the request is no longer pending.
    virtual void answer(bool allowed) = 0;
};

// A permission request that the permission hook left to the web view, which puts it to the user as
// a question of the program's.
struct PermissionQuestion {
    std::string origin; // the asking origin, its host in ASCII
    std::string wanted; // what it asks for, in words: "know your location"
    std::shared_ptr<PermissionReply> reply;
};

enum class PageLoadEvent { started, finished };

struct DownloadRequested {
    std::string url;
    std::filesystem::path destination; // the hook may replace it
};

struct DownloadFinished {
    std::string url;
    std::optional<std::filesystem::path> path;
    bool success = false;
};

// Hooks of one window's web view; each runs on the UI thread. Unset hooks keep the engine's way.
struct WindowHooks {
    std::function<PermissionAnswer(PermissionRequest const&)> permission_request;
    // A request the permission hook left to the web view; the answer goes into its reply later.
    // Unset: such requests stay unanswered, which the web view takes for a refusal.
    std::function<void(PermissionQuestion)> permission_question;
    // A page asked for a new window. The web view never opens one, whatever the hook does.
    std::function<void(Url const&)> new_window;
    // A top-level navigation is about to start; false cancels it.
    std::function<bool(Url const&)> navigation;
    std::function<void(std::string const& title)> document_title;
    std::function<void(Url const&, PageLoadEvent)> page_load;
    // false cancels the download; otherwise it is saved at the (possibly replaced) destination.
    std::function<bool(DownloadRequested&)> download_requested;
    std::function<void(DownloadFinished const&)> download_finished;
};

struct WindowSettings {
    std::string label;
    std::string title;
    std::string url;
    double width = 800; // inner size, logical pixels
    double height = 600;
    std::optional<double> min_width;
    std::optional<double> min_height;
    bool resizable = true;
    bool decorations = true;
    bool shadow = true;
    bool transparent = false; // window and web view backgrounds fully transparent
    bool always_on_top = false;
    bool focused = true; // takes the focus when created
    bool skip_taskbar = false;
    bool visible = true;
    bool center = false;
    std::vector<std::string> init_scripts; // main frame only, before the document's own scripts
    std::string browser_args;
    WindowHooks hooks;
};

struct WindowMoved {
    PhysicalPosition position; // new outer top-left
};

struct CloseRequested {
    std::function<void()> prevent_close;
};

using WindowEvent = std::variant<WindowMoved, CloseRequested>;
using WindowEventHandler = std::function<void(std::string const& label, WindowEvent const& event)>;

}
