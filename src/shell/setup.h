#pragma once

#include "platform/platform.h"
#include "shell/app_state.h"
#include "support/result.h"

#include <string_view>

namespace vaxo::shell {

// Runs at the start of every top-level document of both windows, before the page's own scripts.
inline constexpr std::string_view INIT_SCRIPT = "window.__VAXO_DESKTOP__ = true; window.__VAXO_NATIVE__ = 2;";

// The complete extra browser arguments of both web views; nothing is added to them.
inline constexpr std::string_view BROWSER_ARGS
    = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection,msSpeechRecognitionServiceUseCetoService "
      "--autoplay-policy=no-user-gesture-required";

platform::WindowSettings& add_init_script(platform::WindowSettings& settings);
platform::WindowSettings& set_browser_args(platform::WindowSettings& settings);

// The set-up step, on the UI thread when the event loop starts: loads the state files, opens the
// main window and the orb, and creates the tray. An error (a tray menu item, the menu or the tray
// entry could not be made) must end the program.
Status setup_app(AppState& state);

}
