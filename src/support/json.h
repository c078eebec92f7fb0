#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace vaxo {

// Objects are ordered maps of std::string, so members print in ascending byte order of their keys.
using Json = nlohmann::json;

// One JSON value; only JSON white space may surround it. None for anything else.
std::optional<Json> parse_json(std::string_view text);

// Compact JSON. Strings keep the solidus and non-ASCII letters as they are, use the two-character
// escapes for quote, backslash, \b \t \n \f \r and \u00XX for other controls; bytes that are not
// valid UTF-8 are printed as U+FFFD, so nothing malformed ever reaches a page.
std::string print_json(Json const& value);

// The JSON string literal of a text (decoded leniently).
std::string json_string_literal(std::string_view text);

// The member with exactly this key, or null when `object` is not an object or lacks it.
Json const* json_member(Json const& object, std::string_view key);

}
