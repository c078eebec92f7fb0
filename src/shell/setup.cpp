#include "shell/setup.h"

#include "shell/main_window.h"
#include "shell/orb_placement.h"
#include "shell/page_hooks.h"
#include "shell/recordings.h"
#include "shell/title_commands.h"
#include "shell/tray_menu.h"
#include "support/atomic_file.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <fstream>
#include <limits>
#include <mutex>
#include <vector>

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

std::optional<std::filesystem::path> app_data_file(platform::Platform& platform, std::string_view name)
{
    auto folder = platform.app_data_folder();
    if (!folder)
        return std::nullopt;
    return *folder / name;
}

// The whole file as text; none when it is missing, unreadable or not UTF-8.
std::optional<std::string> read_text_file(std::optional<std::filesystem::path> const& path)
{
    if (!path)
        return std::nullopt;
    std::ifstream file(*path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text;
    char chunk[4096];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(file.gcount()));
    if (file.bad() || !is_valid_utf8(text))
        return std::nullopt;
    return text;
}

std::optional<std::int32_t> position_number(std::string_view piece)
{
    auto const trimmed = trim(piece);
    std::string_view digits = trimmed;
    bool const negative = digits.starts_with('-');
    if (negative || digits.starts_with('+'))
        digits.remove_prefix(1);
    if (digits.empty())
        return std::nullopt;
    std::int64_t const limit = negative ? -std::int64_t { std::numeric_limits<std::int32_t>::min() }
                                        : std::int64_t { std::numeric_limits<std::int32_t>::max() };
    std::int64_t value = 0;
    for (char const c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::vector<std::string_view> split_at_commas(std::string_view text)
{
    std::vector<std::string_view> pieces;
    while (true) {
        auto const comma = text.find(',');
        pieces.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return pieces;
        text.remove_prefix(comma + 1);
    }
}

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
    auto const text = read_text_file(orb_position_path(state));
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
    if (!state.consent.file_path)
        state.consent.file_path = [&platform = state.platform] { return pc_allowed_path(platform); };
    auto const text = read_text_file(pc_allowed_path(state));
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

std::optional<std::filesystem::path> orb_position_path(platform::Platform& platform)
{
    return app_data_file(platform, ORB_POSITION_FILE);
}

std::optional<std::filesystem::path> pc_allowed_path(platform::Platform& platform)
{
    return app_data_file(platform, PC_ALLOWED_FILE);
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

std::optional<std::int32_t> next_position_number(std::span<std::string_view const> pieces, std::size_t& next)
{
    while (next < pieces.size()) {
        if (auto const number = position_number(pieces[next++]))
            return number;
    }
    return std::nullopt;
}

OrbPosition parse_orb_position(std::string_view text)
{
    auto const trimmed = trim(text);
    auto const pieces = split_at_commas(trimmed);
    std::vector<std::int32_t> numbers;
    std::size_t next = 0;
    while (auto const number = next_position_number(pieces, next))
        numbers.push_back(*number);
    if (numbers.size() != 2)
        return {};
    return OrbPosition { .set = true, .x = numbers[0], .y = numbers[1] };
}

bool parse_pc_allowed(std::string_view text)
{
    return trim(text) == "yes";
}

Status setup_app(AppState& state)
{
    // Nothing writes the state files yet; a replacement cut short by a kill left its temporary.
    for (auto const& path : { orb_position_path(state), pc_allowed_path(state) }) {
        if (path)
            remove_leftover_temporaries(*path);
    }
    load_orb_position(state);
    load_pc_allowed(state);
    show_main_window(state);
    create_orb(state);
    return create_tray(state);
}

}
