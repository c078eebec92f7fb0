#pragma once

#include "shell/app_state.h"

#include <string>
#include <string_view>

namespace vaxo::shell {

// The ids of the tray menu's items.
inline constexpr std::string_view TRAY_OPEN = "open";
inline constexpr std::string_view TRAY_ORB = "orb";
inline constexpr std::string_view TRAY_PC = "pc";
inline constexpr std::string_view TRAY_QUIT = "quit";

// The tray menu's handler, on the UI thread, with the chosen item's id ("open", "orb", "pc", "quit").
void on_tray_menu(AppState& state, std::string const& id);

}
