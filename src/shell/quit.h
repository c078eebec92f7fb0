#pragma once

#include "shell/app_state.h"

namespace vaxo::shell {

// Ends the program as "Quit Vaxo" does: stops the speech listener, then ends the event loop with
// status 0. UI thread.
void quit_app(AppState& state);

}
