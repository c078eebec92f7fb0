#pragma once

#include "shell/app_state.h"
#include "support/result.h"

#include <string>
#include <string_view>

namespace vaxo::shell {

// The ids of the tray menu's items.
inline constexpr std::string_view TRAY_OPEN = "open";
inline constexpr std::string_view TRAY_ORB = "orb";
inline constexpr std::string_view TRAY_PC = "pc";
inline constexpr std::string_view TRAY_QUIT = "quit";

// The tray entry with its menu ("Open Vaxo", "Show or hide the orb", the check item "Let Vaxo use
// this PC" ticked as consent stands, "Quit Vaxo") and the program's image; the check item is kept
// for consent to tick. An error (an item, the menu or the entry could not be made) must end the
// program.
Status create_tray(AppState& state);

// The tray menu's handler, on the UI thread, with the chosen item's id ("open", "orb", "pc", "quit").
void on_tray_menu(AppState& state, std::string const& id);

}
