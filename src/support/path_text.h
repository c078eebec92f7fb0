#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vaxo {

// A path as text for replies, the page and matching. What is not valid Unicode (bytes here, lone
// surrogates of UTF-16 on Windows) becomes U+FFFD: a name the system accepts must never make the
// conversion throw, as the standard library's own conversions do on Windows.
std::string path_text(std::filesystem::path const& path);

// The path a text (UTF-8) names.
std::filesystem::path path_from_text(std::string_view text);

}
