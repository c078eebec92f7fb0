#pragma once

#include "platform/platform.h"

#include <string_view>

// What both windows' web views get alike: the start-up globals and the browser arguments.
namespace vaxo::shell {

// Runs at the start of every top-level document of both windows, before the page's own scripts.
inline constexpr std::string_view INIT_SCRIPT = "window.__VAXO_DESKTOP__ = true; window.__VAXO_NATIVE__ = 2;";

// The complete extra browser arguments of both web views; nothing is added to them.
inline constexpr std::string_view BROWSER_ARGS
    = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection,msSpeechRecognitionServiceUseCetoService "
      "--autoplay-policy=no-user-gesture-required";

platform::WindowSettings& add_init_script(platform::WindowSettings& settings);
platform::WindowSettings& set_browser_args(platform::WindowSettings& settings);

}
