#include "support/file_names.h"

#include "support/unicode.h"
#include "support/utf8.h"
#include "support/windows_names.h"

namespace vaxo {

namespace {

    constexpr std::size_t MAX_NAME_CHARS = 80;

    bool is_kept_punctuation(char32_t c)
    {
        return c == U' ' || c == U'-' || c == U'_' || c == U'.' || c == U'(' || c == U')';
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

}
