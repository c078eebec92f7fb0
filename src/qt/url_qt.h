#pragma once

#include "platform/url.h"
#include "support/result.h"

#include <string_view>

namespace vaxo::platform::qt {

// Parses an absolute address by the WHATWG URL rules, as the web engine serialises them.
Result<Url> parse_url(std::string_view text);

}
