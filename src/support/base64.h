#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vaxo {

// Standard Base64 (RFC 4648 section 4) with padding.
std::string base64_encode(std::string_view bytes);

}
