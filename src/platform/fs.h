#pragma once

#include "support/result.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace vaxo::platform {

// The operating system's message for an error code followed by " (os error N)", as the page sees it.
std::string os_error_text(std::error_code const& error);
std::string os_error_text(int code);

// Absolute, every link resolved. On Windows in the extended-length "\\?\" form with the case the
// file system stores; elsewhere the resolved absolute path. Fails when the path does not exist.
Result<std::filesystem::path> canonicalize_path(std::filesystem::path const& path);

}
