#pragma once

#include "shell/app_state.h"
#include "support/result.h"

namespace vaxo::shell {

// The set-up step, on the UI thread when the event loop starts, in this order: clears what a killed
// write left, loads the state files, opens the main window and the orb, and creates the tray. An
// error (a tray menu item, the menu or the tray entry could not be made) must end the program.
Status setup_app(AppState& state);

}
