#include "shell/state_files.h"

#include "os/fs.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <charconv>
#include <mutex>
#include <vector>

namespace vaxo::shell {

namespace {

    std::optional<std::filesystem::path> app_data_file(platform::Folders& folders, std::string_view name)
    {
        auto folder = folders.app_data_folder();
        if (!folder)
            return std::nullopt;
        return *folder / name;
    }

    void write_state_file(std::optional<std::filesystem::path> const& path, std::string_view content)
    {
        if (!path)
            return;
        if (!os::create_folder_all(path->parent_path()))
            return;
        (void)os::replace_file(*path, content);
    }

    std::optional<std::int32_t> position_number(std::string_view piece)
    {
        std::string const trimmed = trim(piece);
        std::string_view number = trimmed;
        // A plus sign may stand where a minus sign may, but not before one; from_chars reads only the
        // minus sign.
        if (number.starts_with('+')) {
            number.remove_prefix(1);
            if (number.starts_with('-'))
                return std::nullopt;
        }
        std::int32_t value = 0;
        auto const [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (error != std::errc {} || end != number.data() + number.size())
            return std::nullopt;
        return value;
    }

    std::vector<std::string_view> split_at_commas(std::string_view text)
    {
        std::vector<std::string_view> pieces;
        while (true) {
            auto const comma = text.find(',');
            pieces.push_back(text.substr(0, comma));
            if (comma == std::string_view::npos)
                return pieces;
            text.remove_prefix(comma + 1);
        }
    }

}

std::optional<std::filesystem::path> orb_position_path(platform::Folders& folders)
{
    return app_data_file(folders, ORB_POSITION_FILE);
}

std::optional<std::filesystem::path> pc_allowed_path(platform::Folders& folders)
{
    return app_data_file(folders, PC_ALLOWED_FILE);
}

std::optional<std::string> read_state_file(std::optional<std::filesystem::path> const& path)
{
    if (!path)
        return std::nullopt;
    // One byte past the limit tells a file that is too large from one that just fits.
    auto bytes = os::read_file_bytes(*path, MAX_STATE_FILE_BYTES + 1);
    if (!bytes || bytes->size() > MAX_STATE_FILE_BYTES || !is_valid_utf8(*bytes))
        return std::nullopt;
    return std::move(bytes).value();
}

std::optional<std::int32_t> next_position_number(std::span<std::string_view const> pieces, std::size_t& next)
{
    while (next < pieces.size()) {
        if (auto const number = position_number(pieces[next++]))
            return number;
    }
    return std::nullopt;
}

OrbPosition parse_orb_position(std::string_view text)
{
    auto const trimmed = trim(text);
    auto const pieces = split_at_commas(trimmed);
    std::vector<std::int32_t> numbers;
    std::size_t next = 0;
    while (auto const number = next_position_number(pieces, next))
        numbers.push_back(*number);
    if (numbers.size() != 2)
        return {};
    return OrbPosition { .set = true, .x = numbers[0], .y = numbers[1] };
}

std::string format_orb_position(OrbPosition position)
{
    return std::to_string(position.x) + "," + std::to_string(position.y);
}

bool parse_pc_allowed(std::string_view text)
{
    return trim(text) == PC_ALLOWED_YES;
}

void write_orb_position(platform::Folders& folders, OrbPosition position)
{
    write_state_file(orb_position_path(folders), format_orb_position(position));
}

void write_pc_allowed(platform::Folders& folders, bool on)
{
    write_state_file(pc_allowed_path(folders), on ? PC_ALLOWED_YES : PC_ALLOWED_NO);
}

void remove_state_file_leftovers(platform::Folders& folders)
{
    if (auto const folder = folders.app_data_folder())
        os::remove_replace_leftovers(*folder);
}

void load_orb_position(AppState& state)
{
    auto const text = read_state_file(orb_position_path(state));
    if (!text)
        return;
    auto const position = parse_orb_position(*text);
    if (!position.set)
        return;
    std::lock_guard lock(state.orb_position_lock);
    state.orb_position = position;
}

void load_pc_allowed(AppState& state)
{
    if (!state.consent.stores_file())
        state.consent.set_store_file([&folders = state.folders](bool on) { write_pc_allowed(folders, on); });
    auto const text = read_state_file(pc_allowed_path(state));
    state.consent.restore(text && parse_pc_allowed(*text));
}

}
