#include "shell/tray_menu.h"

#include "actions/consent_choice.h"
#include "shell/main_window.h"
#include "shell/orb_placement.h"
#include "shell/quit.h"
#include "shell/window_labels.h"

namespace vaxo::shell {

namespace {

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

    // The menu service has already flipped the item when this runs, so its state is the user's choice.
    bool pc_item_checked(AppState& state)
    {
        std::shared_ptr<platform::CheckMenuItem> const item = state.consent.item();
        if (!item)
            return false;
        auto const checked = item->is_checked();
        return checked && *checked;
    }

    void toggle_orb(AppState& state)
    {
        if (!state.windows.has_window(ORB))
            return;
        auto const visible = state.windows.window_is_visible(ORB);
        if (visible && *visible) {
            (void)state.windows.window_hide(ORB);
            return;
        }
        place_orb(state, OrbSize::small);
        (void)state.windows.window_show(ORB);
    }

}

void on_tray_menu(AppState& state, std::string const& id)
{
    if (id == TRAY_PC) {
        state.consent.set(pc_item_checked(state));
        return;
    }
    if (id == TRAY_ORB) {
        toggle_orb(state);
        return;
    }
    if (id == TRAY_OPEN) {
        (void)show_main_window(state);
        return;
    }
    if (id == TRAY_QUIT)
        quit_app(state);
}

Status create_tray(AppState& state)
{
    auto& application = state.application;
    auto open = application.create_menu_item(std::string(OPEN_ITEM.id), std::string(OPEN_ITEM.label));
    if (!open)
        return open.error();
    auto orb = application.create_menu_item(std::string(ORB_ITEM.id), std::string(ORB_ITEM.label));
    if (!orb)
        return orb.error();
    auto pc = application.create_check_menu_item(
        std::string(PC_ITEM.id), std::string(PC_ITEM.label), state.consent.allowed());
    if (!pc)
        return pc.error();
    auto quit = application.create_menu_item(std::string(QUIT_ITEM.id), std::string(QUIT_ITEM.label));
    if (!quit)
        return quit.error();
    auto menu = application.create_menu({ *open, *orb, *pc, *quit });
    if (!menu)
        return menu.error();
    state.consent.set_item(*pc);
    platform::TraySettings tray;
    tray.id = std::string(TRAY_ID);
    tray.tooltip = std::string(TRAY_TOOLTIP);
    tray.image = state.context.default_window_image;
    tray.menu = *menu;
    tray.menu_event = [&state](std::string const& id) { on_tray_menu(state, id); };
    return application.create_tray(std::move(tray));
}

}
