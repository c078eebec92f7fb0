#include "support/path_parts.h"

#include "support/ascii.h"
#include "support/file_names.h"
#include "support/path_text.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <vector>

namespace vaxo {

namespace {

    // A path split into what the inside test compares. Views point into the parsed text.
    template<typename Char> struct PathParts {
        using View = std::basic_string_view<Char>;
        enum class Prefix { none, disk, verbatim_disk, verbatim_unc, verbatim, device, unc };

        Prefix prefix = Prefix::none;
        Char drive = 0;
        View first; // server, or the name after "\\?\" or "\\.\"
        View second; // share
        bool root = false;
        std::vector<View> names;
    };

    template<typename Char> class Splitter {
    public:
        Splitter(PathStyle style, bool verbatim)
            : m_style(style)
            , m_verbatim(verbatim)
        {
        }

        bool is_separator(Char c) const
        {
            if (m_style == PathStyle::posix)
                return c == static_cast<Char>('/');
            return c == static_cast<Char>('\\') || (!m_verbatim && c == static_cast<Char>('/'));
        }

        // The text up to the next separator, taken off `rest` together with that separator.
        std::basic_string_view<Char> take(std::basic_string_view<Char>& rest) const
        {
            std::size_t end = 0;
            while (end < rest.size() && !is_separator(rest[end]))
                ++end;
            auto const piece = rest.substr(0, end);
            rest.remove_prefix(std::min(end + 1, rest.size()));
            return piece;
        }

    private:
        PathStyle m_style;
        bool m_verbatim;
    };

    template<typename Char> PathParts<Char> parse_path(std::basic_string_view<Char> rest, PathStyle style)
    {
        using Parts = PathParts<Char>;
        using Prefix = typename Parts::Prefix;
        Parts parts;
        bool verbatim = false;
        if (style == PathStyle::windows) {
            Splitter<Char> const any(style, false);
            if (starts_with_ascii(rest, "\\\\?\\")) {
                verbatim = true;
                rest.remove_prefix(4);
                Splitter<Char> const backslash(style, true);
                if (starts_with_ascii(rest, "UNC\\")) {
                    rest.remove_prefix(4);
                    parts.prefix = Prefix::verbatim_unc;
                    parts.first = backslash.take(rest);
                    parts.second = backslash.take(rest);
                } else if (rest.size() >= 2 && is_ascii_letter(rest[0]) && rest[1] == static_cast<Char>(':')
                    && (rest.size() == 2 || rest[2] == static_cast<Char>('\\'))) {
                    parts.prefix = Prefix::verbatim_disk;
                    parts.drive = ascii_upper(rest[0]);
                    rest.remove_prefix(2);
                } else {
                    parts.prefix = Prefix::verbatim;
                    parts.first = backslash.take(rest);
                }
            } else if (starts_with_ascii(rest, "\\\\.\\")) {
                rest.remove_prefix(4);
                parts.prefix = Prefix::device;
                parts.first = any.take(rest);
            } else if (rest.size() >= 2 && any.is_separator(rest[0]) && any.is_separator(rest[1])) {
                rest.remove_prefix(2);
                parts.prefix = Prefix::unc;
                parts.first = any.take(rest);
                parts.second = any.take(rest);
            } else if (rest.size() >= 2 && is_ascii_letter(rest[0]) && rest[1] == static_cast<Char>(':')) {
                parts.prefix = Prefix::disk;
                parts.drive = ascii_upper(rest[0]);
                rest.remove_prefix(2);
            }
        }
        Splitter<Char> const splitter(style, verbatim);
        // Every prefix but a bare drive stands for a root of its own.
        parts.root = (parts.prefix != Prefix::none && parts.prefix != Prefix::disk)
            || (!rest.empty() && splitter.is_separator(rest[0]));
        while (!rest.empty()) {
            auto const name = splitter.take(rest);
            bool const current_folder = !verbatim && name.size() == 1 && name[0] == static_cast<Char>('.');
            if (!name.empty() && !current_folder)
                parts.names.push_back(name);
        }
        return parts;
    }

    template<typename Char>
    bool is_inside(
        std::basic_string_view<Char> folder_text, std::basic_string_view<Char> path_text_view, PathStyle style)
    {
        auto const folder = parse_path(folder_text, style);
        auto const path = parse_path(path_text_view, style);
        if (folder.prefix != path.prefix || folder.drive != path.drive || folder.first != path.first
            || folder.second != path.second || folder.root != path.root)
            return false;
        if (folder.names.size() > path.names.size())
            return false;
        return std::equal(folder.names.begin(), folder.names.end(), path.names.begin());
    }

    // The last name as Windows reads it, on every system: a rule on the extension must see the one
    // the system will use.
    std::optional<std::string_view> last_name(std::string_view path, PathStyle style)
    {
        auto parts = parse_path(path, style);
        if (parts.names.empty() || parts.names.back() == "..")
            return std::nullopt;
        auto const kept = name_as_windows_keeps(parts.names.back());
        if (kept.empty())
            return std::nullopt;
        return kept;
    }

}

std::string file_extension(std::string_view path, PathStyle style)
{
    auto const name = last_name(path, style);
    if (!name)
        return {};
    std::size_t const dot = name->rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return to_lower(decode_utf8_lossy(name->substr(dot + 1)));
}

std::string file_extension(std::filesystem::path const& path)
{
    return file_extension(path_text(path), NATIVE_PATH_STYLE);
}

std::optional<std::string> stem_to_string(std::string_view path, PathStyle style)
{
    auto const name = last_name(path, style);
    if (!name)
        return std::nullopt;
    std::size_t const dot = name->rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return decode_utf8_lossy(*name);
    return decode_utf8_lossy(name->substr(0, dot));
}

bool path_is_inside(std::string_view folder, std::string_view path, PathStyle style)
{
    return is_inside(folder, path, style);
}

bool path_is_inside(std::wstring_view folder, std::wstring_view path, PathStyle style)
{
    return is_inside(folder, path, style);
}

}
