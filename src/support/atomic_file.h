#pragma once

#include "support/result.h"

#include <filesystem>
#include <string_view>

namespace vaxo {

// Replaces the file's whole content so that a crash or power loss leaves either the old or the new
// content, never a truncated file: the bytes go to a temporary file in the same folder, are flushed
// to the disk, and the temporary file is then renamed over the old one. The folder must exist.
// On failure the old file is untouched and no temporary file is left behind.
Status replace_file_contents(std::filesystem::path const& path, std::string_view bytes);

// Removes the temporary files that replace_file_contents left beside the file when the process was
// killed in the middle of a replacement. Call it only while nothing can be replacing that file.
void remove_leftover_temporaries(std::filesystem::path const& path);

}
