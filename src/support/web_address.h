#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vaxo {

// A web link that the system's browser may be asked to open. Only `make` makes one, so whatever
// takes a WebAddress never sees a path, a program or an address of another scheme.
class WebAddress {
public:
    // A web link starts, byte for byte, with "https://" or "http://" (a scheme in capitals, or
    // anything before it, is refused) and names a host: the text after "//" up to the first "/",
    // "?" or "#", less a "user@" before it and a ":port" of digits after it, is not empty and holds
    // no character that no host may hold (controls, blanks, "%", "<", ">", "\", "^", "|" and
    // brackets, which only enclose an address of hex digits, ":" and "."). The rest is left as it
    // is: blanks and other characters there are encoded when the link is handed on.
    static std::optional<WebAddress> make(std::string_view text);

    std::string const& text() const { return m_text; }

    bool operator==(WebAddress const&) const = default;

private:
    explicit WebAddress(std::string text)
        : m_text(std::move(text))
    {
    }

    std::string m_text;
};

}
