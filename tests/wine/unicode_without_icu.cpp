// The Windows test programs are built without ICU. The code under test here needs Unicode
// properties only for cleaning names, which the Linux suite covers with ICU; this small stand-in
// keeps those functions linkable: the White_Space list is complete, letters and digits are judged
// by the system, lower-casing is the system's simple mapping.
#include "support/unicode.h"

#include "support/utf8.h"

#include <windows.h>

namespace vaxo {

bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_alphanumeric(char32_t c)
{
    if (c > 0xFFFF)
        return false;
    wchar_t const unit = static_cast<wchar_t>(c);
    WORD type = 0;
    GetStringTypeW(CT_CTYPE1, &unit, 1, &type);
    return (type & (C1_ALPHA | C1_DIGIT)) != 0;
}

std::string trim(std::string_view text)
{
    std::u32string chars = to_utf32(text);
    std::size_t begin = 0;
    std::size_t end = chars.size();
    while (begin < end && is_white_space(chars[begin]))
        ++begin;
    while (end > begin && is_white_space(chars[end - 1]))
        --end;
    return to_utf8(std::u32string_view(chars).substr(begin, end - begin));
}

std::string to_lower(std::string_view text)
{
    std::u32string chars = to_utf32(text);
    for (auto& c : chars) {
        if (c > 0xFFFF)
            continue;
        wchar_t unit = static_cast<wchar_t>(c);
        CharLowerBuffW(&unit, 1);
        c = unit;
    }
    return to_utf8(chars);
}

}
