#pragma once

#include "os/fs.h"
#include "platform/folders.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Finding files and folders by name in the user's usual folders.
namespace vaxo::actions {

inline constexpr std::size_t MAX_ENTRIES_SEEN = 60000;
inline constexpr std::size_t MAX_HITS = 25;
inline constexpr unsigned MAX_DEPTH = 5;

// The pieces of a text between runs of Unicode white space, leaving out those of one byte.
std::vector<std::string> query_words(std::string_view text);

// Full paths (plain, as text) of the entries under Desktop, Documents, Downloads, Pictures, Videos
// and Music whose lower-cased names contain every word of the lower-cased query; at most 25, in
// walk order. Bounded by 60,000 entries seen and a folder depth of 5. Hidden names, "AppData"
// and "node_modules" are neither matched nor entered; links and junctions are matched but not
// entered. Never fails: what cannot be read is left out. Runs on the caller's thread.
// Folders are listed by `list_folder`, the system's listing unless a test needs a folder that
// cannot be listed whoever runs it.
using ListFolder = std::function<Status(
    std::filesystem::path const&, std::function<bool(os::NativeStringView, os::EntryKind)> const&)>;
std::vector<std::string> find_files(
    platform::Folders& folders, std::string_view query, ListFolder const& list_folder = vaxo::os::list_directory);

}
