#pragma once

#include "support/result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vaxo::platform {

// The operating system's message for an error code followed by " (os error N)", as the page sees it.
std::string os_error_text(std::error_code const& error);
std::string os_error_text(int code);

// Absolute, every link resolved. On Windows in the extended-length "\\?\" form with the case the
// file system stores; elsewhere the resolved absolute path. Fails when the path does not exist.
Result<std::filesystem::path> canonicalize_path(std::filesystem::path const& path);

}

namespace vaxo::platform {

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
};

// Creates a folder and the folders above it that are missing; a folder that exists already, also
// one made meanwhile by someone else, is no error.
Status create_folder_all(std::filesystem::path const& path);

// Links are followed.
Result<FileMetadata> file_metadata(std::filesystem::path const& path);

// The first `limit` bytes of a file (all of it when it is shorter).
Result<std::string> read_file_bytes(std::filesystem::path const& path, std::size_t limit);

// Replaces the whole content at once: the bytes go to a new file in the same folder, which then
// takes the old one's place, so a crash leaves either the old or the new content.
Status replace_file(std::filesystem::path const& path, std::string_view bytes);

// Adds to the end of an existing file without touching what it holds. `tail` is given the file's
// last byte (none when it is empty) and returns the bytes to add.
Status append_to_file(
    std::filesystem::path const& path, std::function<std::string(std::optional<char> last_byte)> const& tail);

// Creates a file that must not exist yet and writes `bytes` into it. False, and nothing written,
// when the name is taken (by a file, a folder or a link).
Result<bool> create_new_file(std::filesystem::path const& path, std::string_view bytes);

}
