#include "support/base64.h"

#include <algorithm>
#include <array>
#include <limits>

namespace vaxo {

namespace {

    constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    constexpr char PADDING = '=';

    constexpr std::size_t BYTE_VALUES = std::numeric_limits<unsigned char>::max() + 1;

    // A screenshot's text runs to megabytes, so each byte is one look-up.
    constexpr auto IS_BASE64_BYTE = [] {
        std::array<bool, BYTE_VALUES> table {};
        for (char const c : ALPHABET)
            table[static_cast<unsigned char>(c)] = true;
        table[static_cast<unsigned char>(PADDING)] = true;
        return table;
    }();

}

std::string base64_encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto byte = [&bytes](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned const triple = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        out.push_back(ALPHABET[(triple >> 18) & 63]);
        out.push_back(ALPHABET[(triple >> 12) & 63]);
        out.push_back(ALPHABET[(triple >> 6) & 63]);
        out.push_back(ALPHABET[triple & 63]);
    }
    std::size_t const rest = bytes.size() - i;
    if (rest == 0)
        return out;
    unsigned triple = byte(i) << 16;
    if (rest == 2)
        triple |= byte(i + 1) << 8;
    out.push_back(ALPHABET[(triple >> 18) & 63]);
    out.push_back(ALPHABET[(triple >> 12) & 63]);
    out.push_back(rest == 2 ? ALPHABET[(triple >> 6) & 63] : PADDING);
    out.push_back(PADDING);
    return out;
}

bool is_base64_text(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return IS_BASE64_BYTE[static_cast<unsigned char>(c)]; });
}

}
