#pragma once

#include "support/known_folder.h"

#include <filesystem>
#include <optional>

namespace vaxo::platform {

// The port's folders: where the user's folders and the program's data lie. Only these come through
// the port, so tests point them at temporary folders; plain file work uses the file system directly.
class Folders {
public:
    virtual ~Folders() = default;

    // Folders: none when the system cannot name them.
    virtual std::optional<std::filesystem::path> known_folder(KnownFolder folder) = 0;
    virtual std::optional<std::filesystem::path> app_data_folder() = 0;
};

}
