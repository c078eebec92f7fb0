#include "shell/page_hooks.h"

#include "shell/orb_placement.h"
#include "shell/window_labels.h"

#include <cstdint>

namespace vaxo::shell {

namespace {

    constexpr std::uint16_t HTTPS_PORT = 443;
    constexpr std::string_view ORB_RELOAD_SCRIPT = "location.reload()";

    bool is_granted_kind(platform::PermissionKind kind)
    {
        using platform::PermissionKind;
        switch (kind) {
        case PermissionKind::microphone:
        case PermissionKind::camera:
        case PermissionKind::notifications:
        case PermissionKind::clipboard_read:
        case PermissionKind::multiple_automatic_downloads:
            return true;
        default:
            return false;
        }
    }

}

bool is_on_configured_origin(AppState const& state, platform::Url const& address)
{
    auto const& origin = state.context.config.frontend_url;
    return address.scheme == "https" && address.host == origin.host
        && address.port.value_or(HTTPS_PORT) == origin.port.value_or(HTTPS_PORT);
}

bool is_app_page(AppState const& state, platform::Url const& address)
{
    return is_on_configured_origin(state, address) && (address.path == "/app.html" || address.path == "/app");
}

bool on_orb_navigation(AppState& state, platform::Url const& address)
{
    if (address.scheme == "about" || is_app_page(state, address))
        return true;
    state.orb_reload.exchange(true);
    if (state.windows.has_window(ORB))
        (void)state.windows.window_hide(ORB);
    return false;
}

void on_main_page_load(AppState& state, platform::Url const& address, platform::PageLoadEvent event)
{
    if (event != platform::PageLoadEvent::finished || !is_app_page(state, address))
        return;
    if (!state.orb_reload.exchange(false))
        return;
    if (!state.windows.has_window(ORB))
        return;
    (void)state.windows.eval_in_webview(ORB, std::string(ORB_RELOAD_SCRIPT));
    state.window_changes.make(state, [](AppState& now) {
        place_orb(now, OrbSize::small);
        (void)now.windows.window_show(ORB);
    });
}

platform::PermissionAnswer on_permission_request(AppState& state, platform::PermissionRequest const& request)
{
    if (!request.page || !is_on_configured_origin(state, *request.page))
        return platform::PermissionAnswer::engine_default;
    if (is_granted_kind(request.kind))
        return platform::PermissionAnswer::allow;
    return platform::PermissionAnswer::engine_default;
}

void on_new_window(AppState& state, platform::Url const& address)
{
    open_externally(state, address.text);
}

void open_externally(AppState& state, std::string const& address)
{
    if (auto const web = WebAddress::make(address))
        (void)state.opener.open_with_shell(*web);
}

}
