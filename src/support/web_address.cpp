#include "support/web_address.h"

#include "support/ascii.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace vaxo {

namespace {

    constexpr std::array WEB_SCHEMES = std::to_array<std::string_view>({ "https://", "http://" });
    constexpr std::string_view FORBIDDEN_HOST_CHARS = " #%/:<>?@[\\]^|\x7F";
    constexpr std::uint32_t MAX_PORT = 65535;

    std::optional<std::string_view> after_scheme(std::string_view text)
    {
        for (std::string_view const scheme : WEB_SCHEMES) {
            if (text.starts_with(scheme))
                return text.substr(scheme.size());
        }
        return std::nullopt;
    }

    bool is_host_char(char c)
    {
        return static_cast<unsigned char>(c) > 0x1F && FORBIDDEN_HOST_CHARS.find(c) == std::string_view::npos;
    }

    bool is_ip6_char(char c)
    {
        return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
    }

    // Empty, or digits up to the highest port, as many leading zeros as may be.
    bool is_port(std::string_view port)
    {
        if (port.empty())
            return true;
        std::uint32_t value = 0;
        auto const [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        return error == std::errc {} && end == port.data() + port.size() && value <= MAX_PORT;
    }

    // "host" or "host:port", the host possibly a bracketed IPv6 address.
    bool is_host_and_port(std::string_view authority)
    {
        if (authority.starts_with('[')) {
            auto const close = authority.find(']');
            if (close == std::string_view::npos || close == 1)
                return false;
            std::string_view const address = authority.substr(1, close - 1);
            std::string_view const rest = authority.substr(close + 1);
            return std::ranges::all_of(address, is_ip6_char)
                && (rest.empty() || (rest[0] == ':' && is_port(rest.substr(1))));
        }
        auto const colon = authority.find(':');
        std::string_view const host = authority.substr(0, colon);
        bool const port_ok = colon == std::string_view::npos || is_port(authority.substr(colon + 1));
        return !host.empty() && std::ranges::all_of(host, is_host_char) && port_ok;
    }

}

std::optional<WebAddress> WebAddress::make(std::string_view text)
{
    auto const rest = after_scheme(text);
    if (!rest)
        return std::nullopt;
    std::string_view authority = rest->substr(0, rest->find_first_of("/?#"));
    if (auto const at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    if (!is_host_and_port(authority))
        return std::nullopt;
    return WebAddress(std::string(text));
}

}
