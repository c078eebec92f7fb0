#pragma once

#include "platform/platform.h"
#include "shell/app_state.h"
#include "shell/orb_placement.h"

#include <string>
#include <vector>

namespace vaxo::shell {

inline constexpr std::string_view MAIN_TITLE = "Vaxo";

// Brings the main window forward (unminimized, shown, focused), creating it first when it does
// not exist. Returns whether the main window exists afterwards. UI thread.
bool show_main_window(AppState& state);

// A later launch of the program: its arguments and working folder are not used.
void on_second_instance(AppState& state, std::vector<std::string> const& args, std::string const& cwd);

// The application's window-event handler: remembers every move of the orb (in memory and in
// "orb-position.txt") and turns a close of the main window into a hide, or, when the desktop has
// no tray to bring it back from, into "Quit Vaxo". UI thread.
void on_window_event(AppState& state, std::string const& label, platform::WindowEvent const& event);

}
