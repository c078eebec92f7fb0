#include "shell/tray_menu.h"

#include "actions/consent.h"
#include "shell/main_window.h"
#include "shell/orb_placement.h"
#include "shell/speech_listener.h"

namespace vaxo::shell {

namespace {

// The menu service has already flipped the item when this runs, so its state is the user's choice.
bool pc_item_checked(AppState& state)
{
    std::shared_ptr<platform::CheckMenuItem> item;
    {
        std::lock_guard lock(state.consent.item_lock);
        item = state.consent.item;
    }
    if (!item)
        return false;
    auto const checked = item->is_checked();
    return checked && *checked;
}

void toggle_orb(AppState& state)
{
    if (!state.platform.has_window(ORB))
        return;
    auto const visible = state.platform.window_is_visible(ORB);
    if (visible && *visible) {
        (void)state.platform.window_hide(ORB);
        return;
    }
    place_orb(state, OrbSize::small);
    (void)state.platform.window_show(ORB);
}

}

void on_tray_menu(AppState& state, std::string const& id)
{
    if (id == TRAY_PC) {
        actions::set_pc_consent(state.consent, pc_item_checked(state));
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
    if (id == TRAY_QUIT) {
        // Quitting never waits on anything but the listener's stop, and always ends with 0.
        stop_listener(state);
        state.platform.app_exit(0);
    }
}

}
