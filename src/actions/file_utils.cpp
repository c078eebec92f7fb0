#include "actions/file_utils.h"

#include "os/fs.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <vector>

namespace vaxo::actions {

namespace {

    constexpr std::string_view NO_HOME = "no home folder";
    constexpr std::string_view DOESNT_EXIST = "that file or folder doesn't exist";
    constexpr std::string_view OUTSIDE_PROFILE = "Vaxo only looks inside your own user folder";
    constexpr std::string_view WHICH_FILE = "which file? (give its path or name)";
    constexpr std::string_view NO_DOCUMENTS = "couldn't find your Documents folder";
    constexpr std::string_view APP_FOLDER_NAME = "Vaxo";
    constexpr std::size_t MAX_NAME_CHARS = 80;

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

    template<typename Char> bool starts_with_ascii(std::basic_string_view<Char> text, std::string_view ascii)
    {
        if (text.size() < ascii.size())
            return false;
        for (std::size_t i = 0; i < ascii.size(); ++i) {
            if (text[i] != static_cast<Char>(ascii[i]))
                return false;
        }
        return true;
    }

    template<typename Char> bool is_ascii_letter(Char c)
    {
        return (c >= static_cast<Char>('a') && c <= static_cast<Char>('z'))
            || (c >= static_cast<Char>('A') && c <= static_cast<Char>('Z'));
    }

    template<typename Char> Char ascii_upper(Char c)
    {
        if (c >= static_cast<Char>('a') && c <= static_cast<Char>('z'))
            return static_cast<Char>(c - static_cast<Char>('a') + static_cast<Char>('A'));
        return c;
    }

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

    std::optional<std::string_view> last_name(std::string_view path, PathStyle style)
    {
        auto parts = parse_path(path, style);
        if (parts.names.empty() || parts.names.back() == "..")
            return std::nullopt;
        return parts.names.back();
    }

#ifdef _WIN32
    std::string utf16_lossy(std::wstring_view text)
    {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            char32_t const unit = static_cast<char16_t>(text[i]);
            bool const high = unit >= 0xD800 && unit <= 0xDBFF;
            bool const low = unit >= 0xDC00 && unit <= 0xDFFF;
            if (high && i + 1 < text.size()) {
                char32_t const next = static_cast<char16_t>(text[i + 1]);
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                    ++i;
                    continue;
                }
            }
            append_utf8(out, high || low ? REPLACEMENT_CHARACTER : unit);
        }
        return out;
    }
#endif

    // The folder itself may be a link or a junction to anywhere; everything made or rewritten in it
    // must stay in the user's Documents.
    bool lies_in_documents(std::filesystem::path const& documents, std::filesystem::path const& folder)
    {
        auto const canonical_folder = canonical_or_none(folder);
        return canonical_folder && path_starts_with_folder(canonical_or_none(documents), *canonical_folder);
    }

    bool is_kept_punctuation(char32_t c)
    {
        return c == U' ' || c == U'-' || c == U'_' || c == U'.' || c == U'(' || c == U')';
    }

}

bool extension_in(std::span<std::string_view const> list, std::string_view extension)
{
    return std::find(list.begin(), list.end(), extension) != list.end();
}

bool is_writable_text(std::string_view extension)
{
    return extension_in(TEXT_EXTENSIONS, extension) && !extension_in(READ_ONLY_TEXT_EXTENSIONS, extension);
}

Result<std::filesystem::path> resolve_user_path(platform::Platform& platform, std::string const& path_text_in)
{
    auto const home = platform.known_folder(platform::KnownFolder::profile);
    if (!home)
        return make_error(std::string(NO_HOME));
    // The system would read a path only up to a NUL, which would make it name another file.
    if (path_text_in.find('\0') != std::string::npos)
        return make_error(std::string(DOESNT_EXIST));
    auto target = platform::canonicalize_path(path_from_text(path_text_in));
    if (!target)
        return make_error(std::string(DOESNT_EXIST));
    auto const root = canonical_or_none(home).value_or(*home);
    if (!path_starts_with_folder(root, *target))
        return make_error(std::string(OUTSIDE_PROFILE));
    return std::move(target).value();
}

Result<std::filesystem::path> resolve_target_file(platform::Platform& platform, ActionRequest const& request)
{
    std::string const path = request_str(request, "path");
    if (!path.empty())
        return resolve_user_path(platform, path);
    std::string const name = sanitize_file_name(request_str(request, "name"));
    if (name.empty())
        return make_error(std::string(WHICH_FILE));
    auto folder = app_documents_folder(platform);
    if (!folder)
        return folder.error();
    auto file = *folder / path_from_text(name);
    if (!platform::file_metadata(file))
        return make_error("there's no file called " + name + " in Documents\\Vaxo");
    // A link in the folder may lead anywhere; where it leads must pass the test a path passes.
    auto const home = platform.known_folder(platform::KnownFolder::profile);
    auto const canonical_file = canonical_or_none(file);
    if (!canonical_file
        || !(path_starts_with_folder(canonical_or_none(folder.value()), *canonical_file)
            || path_starts_with_folder(canonical_or_none(home), *canonical_file)))
        return make_error(std::string(OUTSIDE_PROFILE));
    return file;
}

Result<std::filesystem::path> app_documents_folder(platform::Platform& platform)
{
    auto const documents = platform.known_folder(platform::KnownFolder::documents);
    if (!documents)
        return make_error(std::string(NO_DOCUMENTS));
    auto folder = *documents / path_from_text(APP_FOLDER_NAME);
    if (auto created = platform::create_folder_all(folder); !created)
        return created.error();
    if (!lies_in_documents(*documents, folder))
        return make_error(std::string(OUTSIDE_PROFILE));
    return folder;
}

void remove_file_action_leftovers(platform::Platform& platform)
{
    auto const documents = platform.known_folder(platform::KnownFolder::documents);
    if (!documents)
        return;
    auto const folder = *documents / path_from_text(APP_FOLDER_NAME);
    if (lies_in_documents(*documents, folder))
        platform::remove_replace_leftovers(folder, platform::Subfolders::include);
}

std::string sanitize_file_name(std::string_view text)
{
    std::string kept;
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size() && count < MAX_NAME_CHARS;) {
        std::size_t const start = pos;
        auto const c = next_code_point(text, pos);
        if (!c || !(is_alphanumeric(*c) || is_kept_punctuation(*c)))
            continue;
        kept.append(text.substr(start, pos - start));
        ++count;
    }
    std::string name = trim(kept);
    std::size_t const begin = name.find_first_not_of('.');
    if (begin == std::string::npos)
        return {};
    std::size_t const end = name.find_last_not_of('.');
    return name.substr(begin, end - begin + 1);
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

bool path_starts_with_folder(std::optional<std::filesystem::path> const& folder, std::filesystem::path const& path)
{
    if (!folder)
        return false;
    return path_is_inside(
        platform::NativeStringView(folder->native()), platform::NativeStringView(path.native()), NATIVE_PATH_STYLE);
}

std::optional<std::filesystem::path> canonical_or_none(std::optional<std::filesystem::path> const& path)
{
    if (!path)
        return std::nullopt;
    auto canonical = platform::canonicalize_path(*path);
    if (!canonical)
        return std::nullopt;
    return std::move(canonical).value();
}

std::string crlf_to_lf(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

std::string to_crlf(std::string_view text)
{
    std::string const lf = crlf_to_lf(text);
    std::string out;
    out.reserve(lf.size() + lf.size() / 16);
    for (char const c : lf) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

std::string path_text(std::filesystem::path const& path)
{
#ifdef _WIN32
    return utf16_lossy(path.native());
#else
    return decode_utf8_lossy(path.native());
#endif
}

std::filesystem::path path_from_text(std::string_view text)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::path(std::string(text));
#endif
}

}
