#pragma once

#include "support/result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vaxo::os {

// The operating system's message for an error code followed by " (os error N)", as the page sees it.
std::string os_error_text(std::error_code const& error);
std::string os_error_text(int code);

// Absolute, every link resolved. On Windows in the extended-length "\\?\" form with the case the
// file system stores; elsewhere the resolved absolute path. Fails when the path does not exist.
Result<std::filesystem::path> canonicalize_path(std::filesystem::path const& path);

// The canonical path, or none when absent or when it cannot be canonicalised.
std::optional<std::filesystem::path> canonical_or_none(std::optional<std::filesystem::path> const& path);

// path_is_inside in the system's own path style; false when the folder is absent.
bool path_starts_with_folder(std::optional<std::filesystem::path> const& folder, std::filesystem::path const& path);

// True when `path`, its links resolved, lies inside `folder`, its links resolved; false when either
// cannot be canonicalised (it does not exist, say).
bool canonical_path_is_inside(std::filesystem::path const& folder, std::filesystem::path const& path);

}

namespace vaxo::os {

// What a folder listing says about one entry, without a further call on the file system.
enum class EntryKind {
    folder,
    link, // a symbolic link, or on Windows a junction or other name-surrogate reparse point
    other,
};

using NativeChar = std::filesystem::path::value_type;
using NativeStringView = std::basic_string_view<NativeChar>;

// Calls `visit` with the name and kind of every entry of `folder` but "." and "..", in the
// listing's own order, until it returns false. Entries the system cannot describe are left out.
// Fails only when the folder cannot be opened.
Status list_directory(
    std::filesystem::path const& folder, std::function<bool(NativeStringView name, EntryKind kind)> const& visit);

struct FileMetadata {
    std::uint64_t size = 0;
    bool is_folder = false;
    bool is_regular = false; // an ordinary file: no folder, pipe, device or socket
};

// The error of the reading and writing functions below for anything but an ordinary file. They
// never wait on a pipe or a device, and never read from one.
inline constexpr std::string_view NOT_A_FILE = "that's not an ordinary file";

// Creates a folder and the folders above it that are missing; a folder that exists already, also
// one made meanwhile by someone else, is no error.
Status create_folder_all(std::filesystem::path const& path);

// Links are followed.
Result<FileMetadata> file_metadata(std::filesystem::path const& path);

// The first `limit` bytes of an ordinary file (all of it when it is shorter); NOT_A_FILE for
// anything else.
Result<std::string> read_file_bytes(std::filesystem::path const& path, std::size_t limit);

// The one way the program replaces a file whole, so that a crash leaves either the old or the new
// content: the bytes go to a new file in the same folder under a short hidden name of its own
// (is_replace_temporary_name), are flushed to the disk, and that file then takes the old one's
// place, keeping the old one's permissions. The folder must exist. On failure the old file is
// untouched and the temporary file is gone; only a kill can leave one behind.
Status replace_file(std::filesystem::path const& path, std::string_view bytes);

// replace_file's temporary names: ".vaxo-", eight lower-case hexadecimal digits, ".tmp". Short,
// so a file whose own name is as long as the folder allows can still be replaced.
std::filesystem::path replace_temporary_path(std::filesystem::path const& target);
bool is_replace_temporary_name(NativeStringView name);

// Removes the temporaries that replacements cut short by a kill left in `folder` (and, when asked,
// in the folders below it, never through a link): ordinary files, not links, with replace_file's
// names only. Call it only while nothing can be replacing a file there. A missing folder is no
// error.
enum class Subfolders { skip, include };
void remove_replace_leftovers(std::filesystem::path const& folder, Subfolders subfolders = Subfolders::skip);

// Creates a file that must not exist yet and writes `bytes` into it. False, and nothing written,
// when the name is taken (by a file, a folder or a link).
Result<bool> create_new_file(std::filesystem::path const& path, std::string_view bytes);

}
