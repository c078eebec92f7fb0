#pragma once

#include "platform/folders.h"
#include "shell/app_state.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The program's two state files in the application-data folder: their names and contents, how they
// are read at start, written, and cleaned up after a kill. Everything else reaches them through here.
namespace vaxo::shell {

inline constexpr std::string_view ORB_POSITION_FILE = "orb-position.txt";
inline constexpr std::string_view PC_ALLOWED_FILE = "pc-allowed.txt";

inline constexpr std::string_view PC_ALLOWED_YES = "yes";
inline constexpr std::string_view PC_ALLOWED_NO = "no";

// Both contents are a few bytes long; a file larger than this holds no valid content, and reading
// it whole would let a huge file hold up the start.
inline constexpr std::size_t MAX_STATE_FILE_BYTES = 4096;

// The state files in the application-data folder; none when that folder cannot be determined.
// Neither creates a folder: the writers do that before they write.
std::optional<std::filesystem::path> orb_position_path(platform::Folders& folders);
std::optional<std::filesystem::path> pc_allowed_path(platform::Folders& folders);
inline std::optional<std::filesystem::path> orb_position_path(AppState& state)
{
    return orb_position_path(state.folders);
}
inline std::optional<std::filesystem::path> pc_allowed_path(AppState& state)
{
    return pc_allowed_path(state.folders);
}

// A state file's text; none when there is no path, or the file is missing, unreadable, not an
// ordinary file (a pipe or a device is never opened for long or read), larger than
// MAX_STATE_FILE_BYTES or not UTF-8.
std::optional<std::string> read_state_file(std::optional<std::filesystem::path> const& path);

// Walks the comma-separated pieces of the saved orb place from `next`: the number of the next piece
// that holds one (optional sign, ASCII digits, white space around, within 32 bits), or none when
// the pieces are used up.
std::optional<std::int32_t> next_position_number(std::span<std::string_view const> pieces, std::size_t& next);

// The saved place in the text of "orb-position.txt": set only when it holds exactly two numbers.
OrbPosition parse_orb_position(std::string_view text);
// The text of "orb-position.txt": centre x and top y, joined by a comma, no line end.
std::string format_orb_position(OrbPosition position);

// Consent is on only for exactly "yes" after trimming.
bool parse_pc_allowed(std::string_view text);

// Rewrite a state file whole, creating the application-data folder first; failures are dropped,
// since there is no page to tell.
void write_orb_position(platform::Folders& folders, OrbPosition position);
void write_pc_allowed(platform::Folders& folders, bool on);

// Read the state files into the application's state at start: the saved orb place when the file
// holds one, and consent (off unless the file says "yes"); consent's writer is set too, so the tray
// and the dialogs write the file from then on.
void load_orb_position(AppState& state);
void load_pc_allowed(AppState& state);

// Removes what replacements of the state files cut short by a kill left in the application-data
// folder. Only at start, before either file is read or written.
void remove_state_file_leftovers(platform::Folders& folders);

}
