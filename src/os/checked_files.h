#pragma once

#include "support/result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The user's files that a request names are checked by their canonical path before they are used,
// and between the two a name can come to lead elsewhere. So a check starts from one open handle
// that gives both the canonical path and the identity of what is there, and each use opens the
// file again without following a link in its last name and confirms from that handle that it is
// still the file that was checked.
namespace vaxo::os {

// Which file a name leads to: its volume (device) and its number there. Every name of one file
// shares it; a file put in another's place has another.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t number = 0;
    bool operator==(FileIdentity const&) const = default;
};

// A path's canonical form (as canonicalize_path gives it) and the identity of the file or folder
// found there.
struct CheckedPath {
    std::filesystem::path path;
    FileIdentity identity;
};

// Both from one open handle, so that they describe the same file even while its names change.
// Fails like canonicalize_path when nothing is there.
Result<CheckedPath> resolve_checked_path(std::filesystem::path const& path);

// The error when what a checked path names is no longer the file that was checked: a link, or
// another file, has taken its name.
inline constexpr std::string_view FILE_REPLACED = "that file was replaced while Vaxo was checking it";

// What handing a checked path to the shell would do.
enum class OpenKind {
    file, // opened with its program
    folder, // shown in the file manager
    runs, // a file that would run, whatever its name: a program of either system (program_formats.h);
          // here also one with an execute bit, or a launcher
    other, // a pipe, a device or a socket
};
Result<OpenKind> kind_for_opening(CheckedPath const& checked);

// The first `limit` bytes of the checked file (all of it when it is shorter); NOT_A_FILE for
// anything but an ordinary file.
Result<std::string> read_checked_file(CheckedPath const& checked, std::size_t limit);

// append_to_checked_file's error for a file that has other names (hard links): a rule on where
// this name lies says nothing of where those lie.
inline constexpr std::string_view MORE_THAN_ONE_NAME = "that file has more than one name, so Vaxo doesn't add to it";

// Adds to the end of the checked file, an ordinary file with this one name, without touching what
// it holds. `tail` is given the file's last byte (none when it is empty) and returns the bytes to
// add.
Status append_to_checked_file(
    CheckedPath const& checked, std::function<std::string(std::optional<char> last_byte)> const& tail);

// Replaces the checked file's content whole, as replace_file does, in the folder where it was
// checked. A file the user may not write (made read-only) is refused with the system's error, as
// rewriting it in place would be, and stays as it is.
Status rewrite_checked_file(CheckedPath const& checked, std::string_view bytes);

}
