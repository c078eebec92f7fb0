#pragma once

#include "support/result.h"
#include "support/web_address.h"

#include <filesystem>

namespace vaxo::platform {

// The port's opener: web links, files and folders handed to the system's own programs.
class Opener {
public:
    virtual ~Opener() = default;

    // Opens a web link in the system's default browser.
    virtual Status open_with_shell(WebAddress const& address) = 0;
    virtual Status open_path_with_shell(std::filesystem::path const& path) = 0;
    virtual Status reveal_in_folder(std::filesystem::path const& path) = 0;
};

}
