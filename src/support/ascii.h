#pragma once

#include <string>
#include <string_view>

// Text by the ASCII rules alone: letter case as schemes, drive letters and plain names compare it,
// and fixed ASCII parts found in text of any character type. Every other character, and every byte
// of a multi-byte UTF-8 sequence, is left as it is.
namespace vaxo {

template<typename Char> constexpr bool is_ascii_upper(Char c)
{
    return c >= static_cast<Char>('A') && c <= static_cast<Char>('Z');
}

template<typename Char> constexpr bool is_ascii_lower(Char c)
{
    return c >= static_cast<Char>('a') && c <= static_cast<Char>('z');
}

template<typename Char> constexpr bool is_ascii_letter(Char c)
{
    return is_ascii_upper(c) || is_ascii_lower(c);
}

template<typename Char> constexpr bool is_ascii_digit(Char c)
{
    return c >= static_cast<Char>('0') && c <= static_cast<Char>('9');
}

template<typename Char> constexpr Char ascii_lower(Char c)
{
    if (is_ascii_upper(c))
        return static_cast<Char>(c - static_cast<Char>('A') + static_cast<Char>('a'));
    return c;
}

template<typename Char> constexpr Char ascii_upper(Char c)
{
    if (is_ascii_lower(c))
        return static_cast<Char>(c - static_cast<Char>('a') + static_cast<Char>('A'));
    return c;
}

// Whether a text of any character type starts with, or is, an ASCII text (a path's prefix, a file
// name's fixed parts), character by character.
template<typename Char> constexpr bool starts_with_ascii(std::basic_string_view<Char> text, std::string_view ascii)
{
    if (text.size() < ascii.size())
        return false;
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        if (text[i] != static_cast<Char>(ascii[i]))
            return false;
    }
    return true;
}

template<typename Char> constexpr bool equals_ascii(std::basic_string_view<Char> text, std::string_view ascii)
{
    return text.size() == ascii.size() && starts_with_ascii(text, ascii);
}

// Lowers A to Z in place; UTF-8 stays valid.
inline void lower_ascii(std::string& text)
{
    for (char& c : text)
        c = ascii_lower(c);
}

}
