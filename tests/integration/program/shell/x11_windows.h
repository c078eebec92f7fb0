#pragma once

// Looks at and drives the real top-level windows of a program on an X display, as a user or a
// window manager would: find a window by its process and title, read where it is, whether it is
// mapped and whether it has the input focus, move it, ask it to close. Linux only, no Qt. Xlib's
// own names stay in x11_windows.cpp: its macros clash with other headers.

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace vaxo::testing {

using WindowId = unsigned long;

struct WindowState {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
};

class X11Display {
public:
    explicit X11Display(std::string const& name);
    ~X11Display();
    X11Display(X11Display const&) = delete;
    X11Display& operator=(X11Display const&) = delete;

    bool is_open() const { return m_display != nullptr; }

    // A top-level window of the process with exactly this title.
    std::optional<WindowId> find_window(pid_t pid, std::string const& title);
    // The top-level windows of the process, only those with exactly this title when one is given.
    std::vector<WindowId> windows_of(pid_t pid, std::optional<std::string> const& title = std::nullopt);
    std::optional<WindowState> state(WindowId window);
    // A viewable window of the process that bypasses the window manager and is no tooltip: an open
    // menu.
    std::optional<WindowId> find_popup_menu(pid_t pid);
    // A window of the process that another program's window has taken in, as a tray host takes in
    // a tray icon.
    std::optional<WindowId> find_embedded_window(pid_t pid);
    // Whether a tray host owns the system tray of screen 0.
    bool tray_host_ready();
    // Whether a window manager runs on the display (it names its check window on the root window).
    bool window_manager_ready();
    // The colours (0xRRGGBB) of the screen's pixels in a rectangle, row by row, as they are shown.
    std::vector<unsigned long> screen_pixels(int x, int y, int width, int height);
    // The sizes (width, height) of the images in the window's icon (_NET_WM_ICON), in their order.
    std::vector<std::pair<int, int>> icon_sizes(WindowId window);
    // The top-level window that holds the input focus, if any.
    std::optional<WindowId> focused_top_level();
    void move(WindowId window, int x, int y);
    // What a window manager sends when the user clicks the close button.
    void request_close(WindowId window);

private:
    // The root window's children, and under a window manager that frames windows, the programs'
    // windows inside the frames.
    std::vector<WindowId> top_level_windows();
    std::vector<WindowId> children_of(WindowId window);
    std::optional<pid_t> window_pid(WindowId window);
    std::string window_title(WindowId window);
    std::vector<unsigned char> property(WindowId window, unsigned long name, unsigned long type, long max_items = 4096);

    void* m_display;
};

}
