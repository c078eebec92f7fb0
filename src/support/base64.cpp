#include "support/base64.h"

namespace vaxo {

namespace {
    constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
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
    out.push_back(rest == 2 ? ALPHABET[(triple >> 6) & 63] : '=');
    out.push_back('=');
    return out;
}

}
