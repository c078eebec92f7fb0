#pragma once

#include <string>
#include <string_view>

namespace vaxo {

// Unicode character properties and case mapping, by ICU. Input is UTF-8; invalid bytes count as U+FFFD.
bool is_white_space(char32_t c);
bool is_alphanumeric(char32_t c);

// Removes Unicode White_Space at both ends.
std::string trim(std::string_view text);

// Full Unicode lower-casing (root locale), so one character may become several.
std::string to_lower(std::string_view text);

// The text with every control character and line or paragraph separator turned into a blank, so
// that it shows as one line.
std::string on_one_line(std::string_view text);

// The text with each character that shows nothing or changes the direction of the text around it
// (controls other than line feed and tab, format characters such as the bidirectional controls and
// the zero-width ones, line and paragraph separators, other default-ignorable characters) written
// as its code point, "<U+202E>"; everything else, line feeds and tabs included, stays as it is.
std::string with_invisible_characters_shown(std::string_view text);

}
