#pragma once

#include "platform/geometry.h"
#include "platform/url.h"
#include "platform/window_settings.h"
#include "support/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace vaxo::platform {

// The port's windows and web views. Window operations name their window by label and may be called
// from any thread: the adapter carries them to the UI thread and runs them at once when called
// there. Positions and sizes are physical pixels.
class Windows {
public:
    virtual ~Windows() = default;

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
};

}
