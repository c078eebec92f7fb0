#pragma once

#include "support/known_folder.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace vaxo::os {

// The user's folders as the operating system names them (Windows' known folders; on Linux the XDG
// user folders, the profile being $HOME). None when the system cannot name one.
std::optional<std::filesystem::path> system_known_folder(KnownFolder folder);

// The per-user roaming application-data folder joined with the identifier (on Linux
// $XDG_DATA_HOME, by default ~/.local/share). Nothing is created.
std::optional<std::filesystem::path> system_app_data_folder(std::string_view identifier);

}
