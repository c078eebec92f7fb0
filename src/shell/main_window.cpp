#include "shell/main_window.h"

#include "shell/page_hooks.h"
#include "shell/permission_questions.h"
#include "shell/quit.h"
#include "shell/state_files.h"
#include "shell/web_view_settings.h"
#include "shell/window_labels.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <system_error>

namespace vaxo::shell {

namespace {

    platform::WindowSettings main_window_settings(AppState& state)
    {
        platform::WindowSettings settings;
        settings.label = std::string(MAIN);
        settings.title = std::string(MAIN_TITLE);
        settings.url = state.context.config.frontend_url.text;
        settings.width = 1280;
        settings.height = 860;
        settings.min_width = 380;
        settings.min_height = 600;
        settings.center = true;
        add_init_script(settings);
        set_browser_args(settings);
        set_permission_hooks(state, settings.hooks);
        settings.hooks.new_window = [&state](platform::Url const& address) { on_new_window(state, address); };
        settings.hooks.page_load = [&state](platform::Url const& address, platform::PageLoadEvent event) {
            on_main_page_load(state, address, event);
        };
        return settings;
    }

    void remember_orb_move(AppState& state, platform::PhysicalPosition moved_to)
    {
        auto const outer = state.windows.window_outer_size(ORB);
        if (!outer)
            return;
        using Limits = std::numeric_limits<std::int32_t>;
        std::int64_t const centre = std::int64_t { moved_to.x } + outer->width / 2;
        OrbPosition const position {
            .set = true,
            .x = static_cast<std::int32_t>(std::clamp<std::int64_t>(centre, Limits::min(), Limits::max())),
            .y = moved_to.y,
        };
        {
            std::lock_guard lock(state.orb_position_lock);
            state.orb_position = position;
        }
        write_orb_position(state.folders, position);
    }

}

bool show_main_window(AppState& state)
{
    auto& windows = state.windows;
    if (!windows.has_window(MAIN) && !windows.create_webview_window(main_window_settings(state)))
        return false;
    (void)windows.window_unminimize(MAIN);
    (void)windows.window_show(MAIN);
    (void)windows.window_focus(MAIN);
    return true;
}

void on_second_instance(AppState& state, std::vector<std::string> const&, std::string const&)
{
    // Another program may start Vaxo again: its window waits, as the page's do, while a question is open.
    state.window_changes.make(state, [](AppState& now) { show_main_window(now); });
}

void on_window_event(AppState& state, std::string const& label, platform::WindowEvent const& event)
{
    if (auto const* moved = std::get_if<platform::WindowMoved>(&event); moved && label == ORB) {
        remember_orb_move(state, moved->position);
        return;
    }
    if (auto const* close = std::get_if<platform::CloseRequested>(&event); close && label == MAIN) {
        (void)state.windows.window_hide(MAIN);
        if (close->prevent_close)
            close->prevent_close();
        // Hidden with no tray to show it again or quit from, Vaxo could only be killed: the close
        // ends it instead.
        if (!state.application.tray_available())
            quit_app(state);
    }
}

}
