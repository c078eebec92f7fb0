#include "shell/orb_window.h"

#include "shell/orb_placement.h"
#include "shell/page_hooks.h"
#include "shell/permission_questions.h"
#include "shell/recordings.h"
#include "shell/title_commands.h"
#include "shell/web_view_settings.h"
#include "shell/window_labels.h"

namespace vaxo::shell {

namespace {

    constexpr std::string_view ORB_TITLE = "Vaxo orb";
    constexpr std::string_view ORB_PAGE = "/app.html?orb=desktop";

}

std::string orb_address(platform::Url const& frontend)
{
    bool const ipv6 = frontend.host.find(':') != std::string::npos;
    // Appended piece by piece: g++ 12 warns wrongly (-Wrestrict) about "literal" + string at -O3.
    std::string address = frontend.scheme + "://";
    if (ipv6) {
        address += '[';
        address += frontend.host;
        address += ']';
    } else {
        address += frontend.host;
    }
    if (frontend.port) {
        address += ':';
        address += std::to_string(*frontend.port);
    }
    address += ORB_PAGE;
    return address;
}

platform::WindowSettings orb_settings(AppState& state)
{
    platform::WindowSettings settings;
    settings.label = std::string(ORB);
    settings.title = std::string(ORB_TITLE);
    settings.url = orb_address(state.context.config.frontend_url);
    settings.width = 40;
    settings.height = 40;
    settings.resizable = false;
    settings.decorations = false;
    settings.shadow = false;
    settings.transparent = true;
    settings.always_on_top = true;
    settings.focused = false;
    settings.skip_taskbar = true;
    add_init_script(settings);
    set_browser_args(settings);
    auto& hooks = settings.hooks;
    set_permission_hooks(state, hooks);
    hooks.new_window = [&state](platform::Url const& address) { on_new_window(state, address); };
    hooks.navigation = [&state](platform::Url const& address) { return on_orb_navigation(state, address); };
    hooks.document_title = [&state](std::string const& title) { on_orb_title(state, title); };
    hooks.download_requested
        = [&state](platform::DownloadRequested& download) { return on_orb_download_requested(state, download); };
    hooks.download_finished
        = [&state](platform::DownloadFinished const& download) { on_orb_download_finished(state, download); };
    return settings;
}

void create_orb(AppState& state)
{
    if (!state.windows.create_webview_window(orb_settings(state)))
        return;
    place_orb(state, OrbSize::small);
}

}
