#pragma once

#include "platform/image.h"
#include "platform/url.h"
#include "support/result.h"
#include "support/web_address.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The port: what the program asks of its windowing world, in its own terms. The Qt adapter
// implements it; unit tests use a fake. Window operations name their window by label and may be
// called from any thread: the adapter carries them to the UI thread and runs them at once when
// called there. Positions and sizes are physical pixels.
namespace vaxo::platform {

struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(PhysicalPosition const&) const = default;
};

struct PhysicalSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(PhysicalSize const&) const = default;
};

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(Rect const&) const = default;
};

struct Monitor {
    Rect rect;
    Rect work_area;
    double scale_factor = 1.0; // dots per inch / 96
};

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

enum class DefaultButton { ok, cancel };

struct MessageDialog {
    std::string title {};
    std::string text {};
    std::string ok_label {};
    std::string cancel_label {};
    // The button that Return presses.
    DefaultButton default_button = DefaultButton::ok;
    // Text quoted word for word, such as a command to confirm: shown whole after `text`, set apart
    // in a fixed-width box that cannot be edited, and followed by `after_quote`. Long lines wrap
    // inside the box, each continuation marked as one; the box keeps a readable width and its text
    // runs left to right, whatever the text. Whatever the lengths, the dialog fits the screen's work
    // area with both buttons in view, and its body scrolls up and down, never sideways.
    std::optional<std::string> quote {};
    std::string after_quote {};
    // Looked at, on the UI thread, while the box is open: once false, the box closes as if closed
    // without a button. Unset: the box stays until it is answered.
    std::function<bool()> still_wanted {};
};

class MenuItem {
public:
    virtual ~MenuItem() = default;
    virtual std::string const& id() const = 0;
};

class CheckMenuItem : public MenuItem {
public:
    virtual Result<bool> is_checked() const = 0;
    virtual Status set_checked(bool checked) = 0;
};

class Menu {
public:
    virtual ~Menu() = default;
};

struct TraySettings {
    std::string id;
    std::string tooltip;
    std::optional<RgbaImage> image;
    std::shared_ptr<Menu> menu;
    std::function<void(std::string const& item_id)> menu_event; // UI thread
};

enum class KnownFolder { profile, desktop, documents, downloads, pictures, videos, music };

class Platform {
public:
    virtual ~Platform() = default;

    // Windows and web views.
    virtual Status create_webview_window(WindowSettings settings) = 0;
    virtual bool has_window(std::string_view label) = 0;
    virtual Status window_show(std::string_view label) = 0;
    virtual Status window_hide(std::string_view label) = 0;
    virtual Status window_focus(std::string_view label) = 0;
    virtual Status window_unminimize(std::string_view label) = 0;
    virtual Result<bool> window_is_visible(std::string_view label) = 0;
    virtual Result<PhysicalSize> window_outer_size(std::string_view label) = 0;
    virtual Status window_set_size(std::string_view label, PhysicalSize size) = 0;
    virtual Status window_set_position(std::string_view label, PhysicalPosition position) = 0;
    virtual Status window_start_dragging(std::string_view label) = 0;
    virtual Status window_set_content_protected(std::string_view label, bool on) = 0;
    virtual Result<std::optional<Monitor>> current_monitor(std::string_view label) = 0;
    virtual Result<std::optional<Monitor>> primary_monitor() = 0;
    virtual Result<Url> webview_url(std::string_view label) = 0;
    // Runs a script in the window's web view; its result is ignored.
    virtual Status eval_in_webview(std::string_view label, std::string script) = 0;

    // Application.
    // Shows a message box with two buttons and blocks the calling thread (never the UI thread)
    // until it is answered: true for the first button, false for the second or a box closed
    // without a button; none when the event loop has ended first. The UI thread keeps running and
    // several boxes may be open at once. Neither button nor Return answers until the box has been
    // shown and active for ANSWER_GUARD_TIME, counted again each time it becomes active, and the
    // buttons show it (support/answer_guard.h); closing the box or Escape refuse at any time.
    virtual std::optional<bool> message_dialog(MessageDialog const& dialog) = 0;
    virtual Result<std::shared_ptr<MenuItem>> create_menu_item(std::string id, std::string label) = 0;
    virtual Result<std::shared_ptr<CheckMenuItem>> create_check_menu_item(
        std::string id, std::string label, bool checked)
        = 0;
    virtual Result<std::shared_ptr<Menu>> create_menu(std::vector<std::shared_ptr<MenuItem>> items) = 0;
    virtual Status create_tray(TraySettings settings) = 0;
    // Whether the desktop shows tray entries right now: without a tray host (some desktops have
    // none) an entry is made all the same but nobody sees it or its menu.
    virtual bool tray_available() = 0;
    // Ends the event loop; the process then ends with this code.
    virtual void app_exit(int code) = 0;

    // Shell.
    // Opens a web link in the system's default browser.
    virtual Status open_with_shell(WebAddress const& address) = 0;
    virtual Status open_path_with_shell(std::filesystem::path const& path) = 0;
    virtual Status reveal_in_folder(std::filesystem::path const& path) = 0;

    // Folders: none when the system cannot name them.
    virtual std::optional<std::filesystem::path> known_folder(KnownFolder folder) = 0;
    virtual std::optional<std::filesystem::path> app_data_folder() = 0;
};

}
