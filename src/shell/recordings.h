#pragma once

#include "platform/platform.h"
#include "shell/app_state.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

// The orb page hands its recordings over as downloads; they are kept in the Videos folder.
namespace vaxo::shell {

inline constexpr std::string_view RECORDINGS_FOLDER = "Vaxo Recordings";
inline constexpr std::string_view DEFAULT_RECORDING_NAME = "Vaxo recording.webm";

// Videos\Vaxo Recordings, created when missing; none when the Videos folder is unknown or the
// folder cannot be made.
std::optional<std::filesystem::path> recordings_folder(AppState& state);

// Saves the orb's download in the recordings folder under its own name, cleaned and made unique;
// leaves the engine's destination when there is no recordings folder. Always lets it go on.
bool on_orb_download_requested(AppState& state, platform::DownloadRequested& download);

// Tells the orb page where a finished download went: window.__recSaved(path, success).
void on_orb_download_finished(AppState& state, platform::DownloadFinished const& download);

// The "reveal" title command: selects a saved recording in the file manager, or opens the folder.
void on_reveal_command(AppState& state, std::string_view argument);

// The name a download gets in `folder`: the first of numbered_name's names for `base` that `taken`
// says is not in use.
std::filesystem::path first_free_name(std::filesystem::path const& folder, std::string const& base,
    std::function<bool(std::filesystem::path const&)> const& taken);

}
