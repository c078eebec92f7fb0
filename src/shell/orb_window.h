#pragma once

#include "platform/platform.h"
#include "shell/app_state.h"

#include <string>

// The orb's window: its settings and hooks, and its creation at start.
namespace vaxo::shell {

// The origin of the configured address with the orb's page ("/app.html?orb=desktop").
std::string orb_address(platform::Url const& frontend);

// The orb: small, frameless, transparent, always on top, without the focus or a taskbar entry, with
// the hooks of the orb's page.
platform::WindowSettings orb_settings(AppState& state);

// Creates the orb and places it small; a window that cannot be made is left out.
void create_orb(AppState& state);

}
