#include "x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace vaxo::testing {

namespace {

    Display* display_of(void* display)
    {
        return static_cast<Display*>(display);
    }

    Window parent_of(Display* display, Window window)
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        return parent;
    }

    // The program's windows come and go while the tests look at them (the web engine makes and drops
    // windows of its own); a query about one that has just gone must not end the test program, which is
    // what Xlib's default error handler does. The query then simply finds nothing.
    int ignore_x_error(Display*, XErrorEvent*)
    {
        return 0;
    }

}

X11Display::X11Display(std::string const& name)
    : m_display(XOpenDisplay(name.c_str()))
{
    XSetErrorHandler(ignore_x_error);
}

X11Display::~X11Display()
{
    if (m_display)
        XCloseDisplay(display_of(m_display));
}

std::optional<WindowId> X11Display::find_window(pid_t pid, std::string const& title)
{
    for (WindowId const window : top_level_windows()) {
        if (window_pid(window) == pid && window_title(window) == title)
            return window;
    }
    return std::nullopt;
}

std::vector<WindowId> X11Display::windows_of(pid_t pid, std::optional<std::string> const& title)
{
    std::vector<WindowId> found;
    for (WindowId const window : top_level_windows()) {
        if (window_pid(window) == pid && (!title || window_title(window) == *title))
            found.push_back(window);
    }
    return found;
}

std::optional<WindowState> X11Display::state(WindowId window)
{
    Display* display = display_of(m_display);
    XSync(display, False);
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, window, &attributes))
        return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, XDefaultRootWindow(display), 0, 0, &x, &y, &child);
    return WindowState { x, y, attributes.width, attributes.height, attributes.map_state == IsViewable };
}

std::optional<WindowId> X11Display::find_popup_menu(pid_t pid)
{
    Display* display = display_of(m_display);
    // Qt marks its menus as normal windows, its tooltips (which also bypass the window manager) as
    // tooltips.
    Atom const tooltip = XInternAtom(display, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    for (WindowId const window : top_level_windows()) {
        XWindowAttributes attributes {};
        if (window_pid(window) != pid || !XGetWindowAttributes(display, window, &attributes)
            || !attributes.override_redirect || attributes.map_state != IsViewable)
            continue;
        auto const bytes = property(window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM);
        std::vector<long> types(bytes.size() / sizeof(long));
        std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(types.size() * sizeof(long)),
            reinterpret_cast<unsigned char*>(types.data()));
        if (std::find(types.begin(), types.end(), static_cast<long>(tooltip)) == types.end())
            return window;
    }
    return std::nullopt;
}

std::optional<WindowId> X11Display::find_embedded_window(pid_t pid)
{
    // An embedded window sits somewhere below a top-level window of another program.
    std::vector<WindowId> pending;
    for (WindowId const window : top_level_windows()) {
        if (window_pid(window) != pid)
            pending.push_back(window);
    }
    while (!pending.empty()) {
        WindowId const window = pending.back();
        pending.pop_back();
        for (WindowId const child : children_of(window)) {
            if (window_pid(child) == pid)
                return child;
            pending.push_back(child);
        }
    }
    return std::nullopt;
}

bool X11Display::tray_host_ready()
{
    Display* display = display_of(m_display);
    return XGetSelectionOwner(display, XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False)) != None;
}

std::optional<WindowId> X11Display::focused_top_level()
{
    Display* display = display_of(m_display);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return std::nullopt;
    // The program's window that holds it, or holds the window that does: the first one up from the
    // focus that names a process, else the child of the root window (a window without a frame).
    Window const root = XDefaultRootWindow(display);
    while (true) {
        if (window_pid(focus))
            return focus;
        Window const parent = parent_of(display, focus);
        if (parent == 0)
            return std::nullopt;
        if (parent == root)
            return focus;
        focus = parent;
    }
}

void X11Display::move(WindowId window, int x, int y)
{
    XMoveWindow(display_of(m_display), window, x, y);
    XFlush(display_of(m_display));
}

void X11Display::request_close(WindowId window)
{
    Display* display = display_of(m_display);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

std::vector<WindowId> X11Display::top_level_windows()
{
    Display* display = display_of(m_display);
    XSync(display, False);
    std::vector<WindowId> windows = children_of(XDefaultRootWindow(display));
    std::size_t const on_root = windows.size();
    for (std::size_t i = 0; i < on_root; ++i) {
        if (window_pid(windows[i]))
            continue;
        // A frame of the window manager, or a window of the engine's own: the program's window is
        // one level down when it is framed.
        for (WindowId const child : children_of(windows[i])) {
            if (window_pid(child))
                windows.push_back(child);
        }
    }
    return windows;
}

bool X11Display::window_manager_ready()
{
    Display* display = display_of(m_display);
    return !property(XDefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW)
                .empty();
}

std::vector<unsigned long> X11Display::screen_pixels(int x, int y, int width, int height)
{
    Display* display = display_of(m_display);
    XSync(display, False);
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, XDefaultRootWindow(display), x, y, static_cast<unsigned>(width),
        static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column)
            pixels.push_back(XGetPixel(image, column, row) & 0xFFFFFFUL);
    }
    XDestroyImage(image);
    return pixels;
}

std::vector<WindowId> X11Display::children_of(WindowId window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_of(m_display), window, &root, &parent, &children, &count))
        return {};
    std::vector<WindowId> windows(children, children + count);
    if (children)
        XFree(children);
    return windows;
}

std::optional<pid_t> X11Display::window_pid(WindowId window)
{
    auto const bytes = property(window, XInternAtom(display_of(m_display), "_NET_WM_PID", False), XA_CARDINAL);
    if (bytes.size() < sizeof(long))
        return std::nullopt;
    long value = 0;
    std::copy(bytes.begin(), bytes.begin() + sizeof(long), reinterpret_cast<unsigned char*>(&value));
    return static_cast<pid_t>(value);
}

std::string X11Display::window_title(WindowId window)
{
    Display* display = display_of(m_display);
    auto const utf8
        = property(window, XInternAtom(display, "_NET_WM_NAME", False), XInternAtom(display, "UTF8_STRING", False));
    if (!utf8.empty())
        return std::string(utf8.begin(), utf8.end());
    auto const plain = property(window, XA_WM_NAME, XA_STRING);
    return std::string(plain.begin(), plain.end());
}

std::vector<std::pair<int, int>> X11Display::icon_sizes(WindowId window)
{
    // Each image is its width and height followed by its pixels, one 32-bit item (held in a long)
    // each; a 256-pixel image fits in the length read.
    auto const bytes
        = property(window, XInternAtom(display_of(m_display), "_NET_WM_ICON", False), XA_CARDINAL, 2 + 256 * 256 * 8);
    std::vector<long> items(bytes.size() / sizeof(long));
    std::copy(bytes.begin(), bytes.begin() + static_cast<long>(items.size() * sizeof(long)),
        reinterpret_cast<unsigned char*>(items.data()));
    std::vector<std::pair<int, int>> sizes;
    std::size_t at = 0;
    while (at + 2 <= items.size()) {
        long const width = items[at];
        long const height = items[at + 1];
        if (width <= 0 || height <= 0)
            break;
        sizes.emplace_back(static_cast<int>(width), static_cast<int>(height));
        at += 2 + static_cast<std::size_t>(width * height);
    }
    return sizes;
}

std::vector<unsigned char> X11Display::property(WindowId window, unsigned long name, unsigned long type, long max_items)
{
    Atom actual_type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(
            display_of(m_display), window, name, 0, max_items, False, type, &actual_type, &format, &items, &left, &data)
            != Success
        || !data)
        return {};
    std::size_t const size = items * (format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8));
    std::vector<unsigned char> bytes(data, data + size);
    XFree(data);
    return bytes;
}

}
