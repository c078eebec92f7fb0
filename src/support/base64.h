#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vaxo {

// Standard Base64 (RFC 4648 section 4) with padding.
std::string base64_encode(std::string_view bytes);

// The bytes of such a text; none when its length is not a multiple of four, when a character is
// outside the alphabet, or when "=" stands anywhere but as one or two at its very end. The bits that
// padding leaves over are not looked at.
std::optional<std::string> base64_decode(std::string_view text);

// Only characters of that alphabet and the padding "=", wherever they stand; the empty text
// passes. A quick look at what a program printed, not a check that it decodes.
bool is_base64_text(std::string_view text);

}
