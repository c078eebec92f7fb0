#pragma once

#include "support/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vaxo::platform {

// An address already parsed by the WHATWG URL rules: scheme and host are lower case, a default
// port is dropped (so `port` is none for https://host:443/).
struct Url {
    std::string scheme;
    std::string host;
    std::optional<std::uint16_t> port;
    std::string path;
    std::string query;
    std::string fragment;
    std::string text; // the whole serialised address

    bool operator==(Url const&) const = default;
};

}
