#include "os/fs.h"

#include "support/ascii.h"
#include "support/path_parts.h"

#include <atomic>
#include <random>
#include <system_error>
#include <vector>

namespace vaxo::os {

namespace {

    constexpr std::string_view TEMPORARY_PREFIX = ".vaxo-";
    constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";
    constexpr std::size_t TEMPORARY_DIGITS = 8;

    template<typename Char> bool is_lower_hex(Char c)
    {
        return (c >= static_cast<Char>('0') && c <= static_cast<Char>('9'))
            || (c >= static_cast<Char>('a') && c <= static_cast<Char>('f'));
    }

    // Threads of this process never meet on a name; other processes may, and replace_file then
    // tries the next one.
    std::uint32_t next_temporary_number()
    {
        static std::uint32_t const salt = std::random_device {}();
        static std::atomic<std::uint32_t> counter { 0 };
        return salt + counter.fetch_add(1) * 0x9E3779B9u;
    }

    bool is_leftover(std::filesystem::path const& path)
    {
        std::error_code error;
        return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular;
    }

}

std::filesystem::path replace_temporary_path(std::filesystem::path const& target)
{
    static constexpr char HEX[] = "0123456789abcdef";
    std::uint32_t number = next_temporary_number();
    std::string name(TEMPORARY_PREFIX);
    for (std::size_t i = 0; i < TEMPORARY_DIGITS; ++i, number <<= 4)
        name += HEX[number >> 28];
    name += TEMPORARY_SUFFIX;
    return target.parent_path() / name;
}

bool is_replace_temporary_name(NativeStringView name)
{
    std::size_t const size = TEMPORARY_PREFIX.size() + TEMPORARY_DIGITS + TEMPORARY_SUFFIX.size();
    if (name.size() != size || !equals_ascii(name.substr(0, TEMPORARY_PREFIX.size()), TEMPORARY_PREFIX)
        || !equals_ascii(name.substr(size - TEMPORARY_SUFFIX.size()), TEMPORARY_SUFFIX))
        return false;
    auto const digits = name.substr(TEMPORARY_PREFIX.size(), TEMPORARY_DIGITS);
    for (auto const c : digits) {
        if (!is_lower_hex(c))
            return false;
    }
    return true;
}

void remove_replace_leftovers(std::filesystem::path const& folder, Subfolders subfolders)
{
    std::vector<std::filesystem::path> below;
    (void)list_directory(folder, [&](NativeStringView name, EntryKind kind) {
        auto const path = folder / std::filesystem::path::string_type(name);
        if (kind == EntryKind::folder && subfolders == Subfolders::include)
            below.push_back(path);
        if (kind == EntryKind::other && is_replace_temporary_name(name) && is_leftover(path)) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
        return true;
    });
    for (auto const& subfolder : below)
        remove_replace_leftovers(subfolder, subfolders);
}

std::optional<std::filesystem::path> canonical_or_none(std::optional<std::filesystem::path> const& path)
{
    if (!path)
        return std::nullopt;
    auto canonical = canonicalize_path(*path);
    if (!canonical)
        return std::nullopt;
    return std::move(canonical).value();
}

bool path_starts_with_folder(std::optional<std::filesystem::path> const& folder, std::filesystem::path const& path)
{
    if (!folder)
        return false;
    return path_is_inside(NativeStringView(folder->native()), NativeStringView(path.native()), NATIVE_PATH_STYLE);
}

bool canonical_path_is_inside(std::filesystem::path const& folder, std::filesystem::path const& path)
{
    auto const canonical = canonical_or_none(path);
    return canonical && path_starts_with_folder(canonical_or_none(folder), *canonical);
}

}
