#pragma once

#include "shell/app_state.h"

#include <string>

namespace vaxo::shell {

// The tray menu's handler, on the UI thread, with the chosen item's id ("open", "orb", "pc", "quit").
void on_tray_menu(AppState& state, std::string const& id);

}
