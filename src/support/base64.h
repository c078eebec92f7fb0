#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vaxo {

// Standard Base64 (RFC 4648 section 4) with padding.
std::string base64_encode(std::string_view bytes);

// Only characters of that alphabet and the padding "=", wherever they stand; the empty text
// passes. A quick look at what a program printed, not a check that it decodes.
bool is_base64_text(std::string_view text);

}
