#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vaxo {

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

// Decodes one scalar value at `pos`; on an ill-formed sequence returns none and advances `pos`
// past its maximal subpart, as the Unicode standard recommends for substitution.
std::optional<char32_t> next_code_point(std::string_view bytes, std::size_t& pos);

void append_utf8(std::string& out, char32_t code_point);

bool is_valid_utf8(std::string_view bytes);

// Bytes that are not valid UTF-8 become U+FFFD, one per maximal subpart.
std::string decode_utf8_lossy(std::string_view bytes);

std::u32string to_utf32(std::string_view utf8);
std::string to_utf8(std::u32string_view text);

// Counts Unicode scalar values of valid UTF-8.
std::size_t count_chars(std::string_view utf8);

// The first n characters (Unicode scalar values) of a text.
std::string take_chars(std::string_view text, std::size_t n);

// The text itself when it has at most n characters, else its first n and "… (cut short)".
std::string cut_text(std::string_view text, std::size_t n);

// UTF-16 little endian bytes, characters above U+FFFF as surrogate pairs.
std::string to_utf16le(std::string_view utf8);

}
