#include "support/file_names.h"

#include "support/ascii.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <array>

namespace vaxo {

namespace {

    constexpr std::size_t MAX_NAME_CHARS = 80;

    bool is_kept_punctuation(char32_t c)
    {
        return c == U' ' || c == U'-' || c == U'_' || c == U'.' || c == U'(' || c == U')';
    }

    constexpr auto DEVICE_NAMES = std::to_array<std::string_view>({ "con", "prn", "aux", "nul", "conin$", "conout$" });
    constexpr auto NUMBERED_DEVICE_NAMES = std::to_array<std::string_view>({ "com", "lpt" });
    // Windows counts these as the digits 1, 2 and 3 in COM and LPT names (UTF-8).
    constexpr auto SUPERSCRIPT_DIGITS = std::to_array<std::string_view>({ "\xC2\xB9", "\xC2\xB2", "\xC2\xB3" });

    bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower)
    {
        if (text.size() != lower.size())
            return false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (ascii_lower(text[i]) != lower[i])
                return false;
        }
        return true;
    }

    bool is_device_number(std::string_view rest)
    {
        if (rest.size() == 1)
            return is_ascii_digit(rest[0]);
        for (auto const digit : SUPERSCRIPT_DIGITS) {
            if (rest == digit)
                return true;
        }
        return false;
    }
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
    // Windows drops the dots and blanks at the end of a name; what is left here is the name the
    // file gets, on every system, and the one replies show.
    return std::string(name_as_windows_keeps(std::string_view(name).substr(begin)));
}

Status check_file_name(std::string_view name)
{
    if (names_windows_stream(name))
        return make_error(STREAM_NAME);
    if (is_windows_device_name(name))
        return make_error(DEVICE_NAME);
    return {};
}

std::string_view name_as_windows_keeps(std::string_view name)
{
    std::size_t const end = name.find_last_not_of(". ");
    return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

bool is_windows_device_name(std::string_view name)
{
    // What comes before a stream and an extension, without the blanks before them.
    std::string_view base = name.substr(0, name.find_first_of(".:"));
    base = base.substr(0, base.find_last_not_of(' ') + 1);
    for (auto const device : DEVICE_NAMES) {
        if (equals_ignoring_ascii_case(base, device))
            return true;
    }
    for (auto const device : NUMBERED_DEVICE_NAMES) {
        if (base.size() > device.size() && equals_ignoring_ascii_case(base.substr(0, device.size()), device)
            && is_device_number(base.substr(device.size())))
            return true;
    }
    return false;
}

bool names_windows_stream(std::string_view name)
{
    return name.find(':') != std::string_view::npos;
}

}
