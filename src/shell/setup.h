#pragma once

#include "platform/platform.h"
#include "shell/app_state.h"
#include "support/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace vaxo::shell {

// Runs at the start of every top-level document of both windows, before the page's own scripts.
inline constexpr std::string_view INIT_SCRIPT = "window.__VAXO_DESKTOP__ = true; window.__VAXO_NATIVE__ = 2;";

// The complete extra browser arguments of both web views; nothing is added to them.
inline constexpr std::string_view BROWSER_ARGS
    = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection,msSpeechRecognitionServiceUseCetoService "
      "--autoplay-policy=no-user-gesture-required";

inline constexpr std::string_view ORB_POSITION_FILE = "orb-position.txt";
inline constexpr std::string_view PC_ALLOWED_FILE = "pc-allowed.txt";

// The state files in the application-data folder; none when that folder cannot be determined.
// Neither creates a folder: the writers do that before they write.
std::optional<std::filesystem::path> orb_position_path(platform::Platform& platform);
std::optional<std::filesystem::path> pc_allowed_path(platform::Platform& platform);
inline std::optional<std::filesystem::path> orb_position_path(AppState& state) { return orb_position_path(state.platform); }
inline std::optional<std::filesystem::path> pc_allowed_path(AppState& state) { return pc_allowed_path(state.platform); }

platform::WindowSettings& add_init_script(platform::WindowSettings& settings);
platform::WindowSettings& set_browser_args(platform::WindowSettings& settings);

// Walks the comma-separated pieces of the saved orb place from `next`: the number of the next piece
// that holds one (optional sign, ASCII digits, white space around, within 32 bits), or none when
// the pieces are used up.
std::optional<std::int32_t> next_position_number(std::span<std::string_view const> pieces, std::size_t& next);

// The saved place in the text of "orb-position.txt": set only when it holds exactly two numbers.
OrbPosition parse_orb_position(std::string_view text);

// Consent is on only for exactly "yes" after trimming.
bool parse_pc_allowed(std::string_view text);

// The set-up step, on the UI thread when the event loop starts: loads the state files, opens the
// main window and the orb, and creates the tray. An error (a tray menu item, the menu or the tray
// entry could not be made) must end the program.
Status setup_app(AppState& state);

}
