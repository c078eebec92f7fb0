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

}
