#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A path's text split into its prefix, root and names, in either path style: the last name's stem
// and extension, and whether one path lies inside another. Only the text is read; nothing here
// asks the file system.
namespace vaxo {

// How a path's text is split into its prefix and names. Logic that depends on it takes the style
// as a parameter, so Windows paths can be reasoned about (and tested) on any system.
enum class PathStyle {
    posix, // "/" separates names; no prefix
    windows, // "\" and "/" separate names (only "\" after "\\?\"); drive, share and device prefixes
};

#ifdef _WIN32
inline constexpr PathStyle NATIVE_PATH_STYLE = PathStyle::windows;
#else
inline constexpr PathStyle NATIVE_PATH_STYLE = PathStyle::posix;
#endif

// The lower-cased extension of the last name of a path; empty when there is none. A name's first
// dot does not start an extension (".profile" has none). The name is read as Windows keeps it, on
// every system: "report.pdf " has the extension pdf, "setup." none.
std::string file_extension(std::string_view path, PathStyle style);
std::string file_extension(std::filesystem::path const& path);

// The last name of a path, as Windows keeps it, without its extension, as text; none when the path
// has no last name.
std::optional<std::string> stem_to_string(std::string_view path, PathStyle style);

// True when `path` lies inside `folder` (a folder lies inside itself), comparing prefix, root and
// names one by one: the drive letter's case is ignored, "C:" and "\\?\C:" are different
// prefixes, names are compared exactly. Never a text prefix test.
bool path_is_inside(std::string_view folder, std::string_view path, PathStyle style);
bool path_is_inside(std::wstring_view folder, std::wstring_view path, PathStyle style);

}
