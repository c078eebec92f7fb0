#include "shell/setup.h"

#include "actions/file_utils.h"
#include "shell/main_window.h"
#include "shell/orb_placement.h"
#include "shell/page_hooks.h"
#include "shell/recordings.h"
#include "shell/state_files.h"
#include "shell/title_commands.h"
#include "shell/tray_menu.h"

#include <mutex>

namespace vaxo::shell {

namespace {

constexpr std::string_view ORB_TITLE = "Vaxo orb";
constexpr std::string_view ORB_PAGE = "/app.html?orb=desktop";
constexpr std::string_view TRAY_ID = "vaxo";
constexpr std::string_view TRAY_TOOLTIP = "Vaxo";

struct TrayItem {
    std::string_view id;
    std::string_view label;
};

constexpr TrayItem OPEN_ITEM { TRAY_OPEN, "Open Vaxo" };
constexpr TrayItem ORB_ITEM { TRAY_ORB, "Show or hide the orb" };
constexpr TrayItem PC_ITEM { TRAY_PC, "Let Vaxo use this PC" };
constexpr TrayItem QUIT_ITEM { TRAY_QUIT, "Quit Vaxo" };

// The origin of the configured address with the orb's page.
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
    hooks.permission_request
        = [&state](platform::PermissionRequest const& request) { return on_permission_request(state, request); };
    hooks.new_window = [&state](platform::Url const& address) { on_new_window(state, address); };
    hooks.navigation = [&state](platform::Url const& address) { return on_orb_navigation(state, address); };
    hooks.document_title = [&state](std::string const& title) { on_orb_title(state, title); };
    hooks.download_requested = [&state](platform::DownloadRequested& download) {
        return on_orb_download_requested(state, download);
    };
    hooks.download_finished
        = [&state](platform::DownloadFinished const& download) { on_orb_download_finished(state, download); };
    return settings;
}

void load_orb_position(AppState& state)
{
    auto const text = read_state_file(orb_position_path(state));
    if (!text)
        return;
    auto const position = parse_orb_position(*text);
    if (!position.set)
        return;
    std::lock_guard lock(state.orb_position_lock);
    state.orb_position = position;
}

void load_pc_allowed(AppState& state)
{
    if (!state.consent.store_file)
        state.consent.store_file = [&platform = state.platform](bool on) { write_pc_allowed(platform, on); };
    auto const text = read_state_file(pc_allowed_path(state));
    state.consent.allowed.store(text && parse_pc_allowed(*text));
}

void create_orb(AppState& state)
{
    if (!state.platform.create_webview_window(orb_settings(state)))
        return;
    place_orb(state, OrbSize::small);
}

Status create_tray(AppState& state)
{
    auto& platform = state.platform;
    auto open = platform.create_menu_item(std::string(OPEN_ITEM.id), std::string(OPEN_ITEM.label));
    if (!open)
        return open.error();
    auto orb = platform.create_menu_item(std::string(ORB_ITEM.id), std::string(ORB_ITEM.label));
    if (!orb)
        return orb.error();
    auto pc = platform.create_check_menu_item(std::string(PC_ITEM.id), std::string(PC_ITEM.label), state.consent.allowed.load());
    if (!pc)
        return pc.error();
    auto quit = platform.create_menu_item(std::string(QUIT_ITEM.id), std::string(QUIT_ITEM.label));
    if (!quit)
        return quit.error();
    auto menu = platform.create_menu({ *open, *orb, *pc, *quit });
    if (!menu)
        return menu.error();
    {
        std::lock_guard lock(state.consent.item_lock);
        state.consent.item = *pc;
    }
    platform::TraySettings tray;
    tray.id = std::string(TRAY_ID);
    tray.tooltip = std::string(TRAY_TOOLTIP);
    tray.image = state.context.default_window_image;
    tray.menu = *menu;
    tray.menu_event = [&state](std::string const& id) { on_tray_menu(state, id); };
    return platform.create_tray(std::move(tray));
}

}

platform::WindowSettings& add_init_script(platform::WindowSettings& settings)
{
    settings.init_scripts.emplace_back(INIT_SCRIPT);
    return settings;
}

platform::WindowSettings& set_browser_args(platform::WindowSettings& settings)
{
    settings.browser_args = std::string(BROWSER_ARGS);
    return settings;
}

Status setup_app(AppState& state)
{
    // Nothing writes the state files or the user's files yet; replacements cut short by a kill
    // left their temporaries.
    remove_state_file_leftovers(state.platform);
    actions::remove_file_action_leftovers(state.platform);
    load_orb_position(state);
    load_pc_allowed(state);
    show_main_window(state);
    create_orb(state);
    return create_tray(state);
}

}
