#include "context/permissions.h"

#include <algorithm>
#include <array>
#include <span>

namespace vaxo::context {

namespace {

    // One table's commands: those its default set allows, then the rest.
    struct TableCommands {
        std::string_view key;
        std::span<std::string_view const> default_commands;
        std::span<std::string_view const> other_commands;
    };

    constexpr auto APP_DEFAULT = std::to_array<std::string_view>({
        "version",
        "name",
        "framework_version",
        "identifier",
        "package_kind",
        "default_window_image",
        "data_store_ids",
        "locale",
    });
    constexpr auto APP_OTHER = std::to_array<std::string_view>({
        "show",
        "hide",
        "set_theme",
        "remove_data_store",
        "set_dock_visibility",
        "exit",
        "restart",
        "set_badge",
    });

    constexpr auto EVENT_DEFAULT = std::to_array<std::string_view>({ "listen", "unlisten", "emit", "emit_to" });

    constexpr auto IMAGE_DEFAULT
        = std::to_array<std::string_view>({ "new", "from_bytes", "from_path", "rgba", "size" });

    constexpr auto MENU_DEFAULT = std::to_array<std::string_view>({
        "new",
        "append",
        "prepend",
        "insert",
        "remove",
        "remove_at",
        "items",
        "find",
        "popup",
        "default_menu",
        "set_app_menu",
        "set_window_menu",
        "text",
        "set_text",
        "is_enabled",
        "set_enabled",
        "is_checked",
        "set_checked",
        "set_accelerator",
        "set_image",
        "set_help_menu",
        "set_window_list_menu",
    });

    constexpr auto PATH_DEFAULT = std::to_array<std::string_view>({
        "resolve_directory",
        "resolve",
        "normalize",
        "join",
        "dirname",
        "extname",
        "basename",
        "is_absolute",
    });

    constexpr auto RESOURCES_DEFAULT = std::to_array<std::string_view>({ "close" });

    constexpr auto TRAY_DEFAULT = std::to_array<std::string_view>({
        "new",
        "get_by_id",
        "remove_by_id",
        "set_image",
        "set_menu",
        "set_tooltip",
        "set_title",
        "set_visible",
        "set_temp_dir_path",
        "set_image_as_template",
        "set_show_menu_on_left_click",
        "rect",
    });

    constexpr auto WEBVIEW_DEFAULT = std::to_array<std::string_view>({ "list_webviews", "position", "size", "url" });
    constexpr auto WEBVIEW_OTHER = std::to_array<std::string_view>({
        "create",
        "create_window",
        "close",
        "set_size",
        "set_position",
        "set_focus",
        "set_zoom",
        "set_background_color",
        "reparent",
        "clear_browsing_data",
        "show",
        "hide",
        "print",
        "set_auto_resize",
    });

    // A page may ask about a window by default, but changing one needs a grant of its own.
    constexpr auto WINDOW_DEFAULT = std::to_array<std::string_view>({
        "list_windows",
        "scale_factor",
        "inner_position",
        "outer_position",
        "inner_size",
        "outer_size",
        "is_fullscreen",
        "is_minimized",
        "is_maximized",
        "is_focused",
        "is_decorated",
        "is_resizable",
        "is_maximizable",
        "is_minimizable",
        "is_closable",
        "is_visible",
        "is_enabled",
        "is_always_on_top",
        "is_content_protected",
        "title",
        "current_monitor",
        "primary_monitor",
        "monitor_at_point",
        "all_monitors",
        "cursor_position",
        "theme",
        "is_on_all_workspaces",
        "is_skipping_taskbar",
    });
    constexpr auto WINDOW_OTHER = std::to_array<std::string_view>({
        "create",
        "center",
        "request_attention",
        "set_enabled",
        "set_resizable",
        "set_maximizable",
        "set_minimizable",
        "set_closable",
        "set_title",
        "maximize",
        "unmaximize",
        "toggle_maximize",
        "minimize",
        "unminimize",
        "show",
        "hide",
        "close",
        "destroy",
        "set_decorations",
        "set_shadow",
        "set_effects",
        "set_always_on_top",
        "set_always_on_bottom",
        "set_on_all_workspaces",
        "set_content_protected",
        "set_size",
        "set_min_size",
        "set_max_size",
        "set_size_constraints",
        "set_position",
        "set_fullscreen",
        "set_simple_fullscreen",
        "set_focus",
        "set_focusable",
        "set_skip_taskbar",
        "set_cursor_grab",
        "set_cursor_visible",
        "set_cursor_image",
        "set_cursor_position",
        "set_ignore_cursor_events",
        "start_dragging",
        "start_resize_dragging",
        "set_progress_bar",
        "set_badge_count",
        "set_badge_label",
        "set_overlay_image",
        "set_image",
        "set_background_color",
        "set_title_bar_style",
        "set_theme",
        "set_parent",
    });

    constexpr auto DIALOG_DEFAULT = std::to_array<std::string_view>({ "message", "save", "open" });

    constexpr auto OPENER_DEFAULT = std::to_array<std::string_view>({ "open_url", "reveal_item" });
    constexpr auto OPENER_OTHER = std::to_array<std::string_view>({ "open_path" });

    // The sub-tables of the core; the "core" table's default set names their default sets.
    constexpr auto CORE_TABLES = std::to_array<TableCommands>({
        { "core:app", APP_DEFAULT, APP_OTHER },
        { "core:event", EVENT_DEFAULT, {} },
        { "core:image", IMAGE_DEFAULT, {} },
        { "core:menu", MENU_DEFAULT, {} },
        { "core:path", PATH_DEFAULT, {} },
        { "core:resources", RESOURCES_DEFAULT, {} },
        { "core:tray", TRAY_DEFAULT, {} },
        { "core:webview", WEBVIEW_DEFAULT, WEBVIEW_OTHER },
        { "core:window", WINDOW_DEFAULT, WINDOW_OTHER },
    });

    constexpr TableCommands DIALOG_TABLE = { "dialog", DIALOG_DEFAULT, {} };
    constexpr TableCommands OPENER_TABLE = { "opener", OPENER_DEFAULT, OPENER_OTHER };

    // Asking and confirming are message boxes too, so their permissions govern the message command.
    constexpr auto DIALOG_MESSAGE_ALIASES = std::to_array<std::string_view>({ "ask", "confirm" });
    constexpr std::string_view DIALOG_MESSAGE_COMMAND = "message";

    constexpr std::string_view OPENER_URL_SCOPE = "allow-default-urls";
    constexpr auto OPENER_DEFAULT_URLS
        = std::to_array<std::string_view>({ "mailto:*", "tel:*", "http://*", "https://*" });

    constexpr std::string_view DEFAULT_SET = "default";

    std::string hyphenated(std::string_view command)
    {
        std::string out(command);
        std::replace(out.begin(), out.end(), '_', '-');
        return out;
    }

    std::string allow_identifier(std::string_view command)
    {
        return "allow-" + hyphenated(command);
    }
    std::string deny_identifier(std::string_view command)
    {
        return "deny-" + hyphenated(command);
    }

    void add_pair(PluginPermissionTable& table, std::string_view name, std::string_view command)
    {
        PermissionEntry allow { allow_identifier(name), { std::string(command) }, {}, std::nullopt, std::nullopt };
        PermissionEntry deny { deny_identifier(name), {}, { std::string(command) }, std::nullopt, std::nullopt };
        table.permissions.emplace(allow.identifier, std::move(allow));
        table.permissions.emplace(deny.identifier, std::move(deny));
    }

    PluginPermissionTable make_table(TableCommands const& commands)
    {
        PluginPermissionTable table;
        table.default_set.identifier = std::string(DEFAULT_SET);
        for (auto command : commands.default_commands) {
            add_pair(table, command, command);
            table.default_set.permissions.push_back(allow_identifier(command));
        }
        for (auto command : commands.other_commands)
            add_pair(table, command, command);
        return table;
    }

    PluginPermissionTable make_dialog_table()
    {
        auto table = make_table(DIALOG_TABLE);
        for (auto alias : DIALOG_MESSAGE_ALIASES)
            add_pair(table, alias, DIALOG_MESSAGE_COMMAND);
        return table;
    }

    PluginPermissionTable make_opener_table()
    {
        auto table = make_table(OPENER_TABLE);
        PermissionEntry scope;
        scope.identifier = std::string(OPENER_URL_SCOPE);
        scope.allowed_scope.emplace();
        for (auto url : OPENER_DEFAULT_URLS)
            scope.allowed_scope->push_back(Json { { "url", std::string(url) } });
        table.permissions.emplace(scope.identifier, std::move(scope));
        table.default_set.permissions.push_back(std::string(OPENER_URL_SCOPE));
        return table;
    }

    PluginPermissionTable make_core_table()
    {
        PluginPermissionTable table;
        table.default_set.identifier = std::string(DEFAULT_SET);
        for (auto const& sub_table : CORE_TABLES)
            table.default_set.permissions.push_back(std::string(sub_table.key) + ":" + std::string(DEFAULT_SET));
        return table;
    }

    bool label_matches(std::string const& pattern, std::string const& label)
    {
        return pattern == "*" || pattern == label;
    }

    bool grant_applies(CommandGrant const& grant, CommandCall const& call)
    {
        if (!label_matches(grant.window, call.window) || !label_matches(grant.webview, call.webview))
            return false;
        if (!grant.remote_origin)
            return call.local;
        return !call.local && label_matches(*grant.remote_origin, call.origin);
    }

    bool any_grant_applies(std::map<std::string, std::vector<CommandGrant>> const& grants, CommandCall const& call)
    {
        auto const found = grants.find(call.name);
        if (found == grants.end())
            return false;
        return std::any_of(found->second.begin(), found->second.end(),
            [&](CommandGrant const& grant) { return grant_applies(grant, call); });
    }

}

std::string command_refusal(std::string_view name)
{
    return "Command " + std::string(name) + " not allowed by ACL";
}

PermissionCatalogue build_permission_catalogue()
{
    PermissionCatalogue catalogue;
    catalogue.emplace("core", make_core_table());
    for (auto const& sub_table : CORE_TABLES)
        catalogue.emplace(std::string(sub_table.key), make_table(sub_table));
    catalogue.emplace(std::string(DIALOG_TABLE.key), make_dialog_table());
    catalogue.emplace(std::string(OPENER_TABLE.key), make_opener_table());
    return catalogue;
}

// The program grants nothing: pages reach it only through the window hooks and the orb's title.
CommandGrants build_command_grants()
{
    return {};
}

PermissionAuthority::PermissionAuthority(PermissionCatalogue catalogue, CommandGrants grants)
    : m_catalogue(std::move(catalogue))
    , m_grants(std::move(grants))
{
}

Status PermissionAuthority::authorize(CommandCall const& call) const
{
    if (any_grant_applies(m_grants.denied_commands, call) || !any_grant_applies(m_grants.allowed_commands, call))
        return make_error(command_refusal(call.name));
    return {};
}

}
