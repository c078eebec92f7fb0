#include "support/base64.h"

#include <algorithm>
#include <array>
#include <limits>

namespace vaxo {

namespace {

    constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    constexpr char PADDING = '=';

    constexpr std::size_t BYTE_VALUES = std::numeric_limits<unsigned char>::max() + 1;
    constexpr std::size_t GROUP_CHARS = 4;
    constexpr unsigned char NOT_IN_ALPHABET = 0xFF;

    // Each byte's place in the alphabet, for decoding.
    constexpr auto ALPHABET_INDEX = [] {
        std::array<unsigned char, BYTE_VALUES> table {};
        table.fill(NOT_IN_ALPHABET);
        for (std::size_t i = 0; i < ALPHABET.size(); ++i)
            table[static_cast<unsigned char>(ALPHABET[i])] = static_cast<unsigned char>(i);
        return table;
    }();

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

std::optional<std::string> base64_decode(std::string_view text)
{
    if (text.size() % GROUP_CHARS != 0)
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / GROUP_CHARS * 3);
    for (std::size_t i = 0; i < text.size(); i += GROUP_CHARS) {
        std::string_view const group = text.substr(i, GROUP_CHARS);
        bool const last = i + GROUP_CHARS == text.size();
        std::size_t padding = 0;
        if (last && group[3] == PADDING)
            padding = group[2] == PADDING ? 2 : 1;
        unsigned triple = 0;
        for (char const c : group.substr(0, GROUP_CHARS - padding)) {
            unsigned char const index = ALPHABET_INDEX[static_cast<unsigned char>(c)];
            if (index == NOT_IN_ALPHABET)
                return std::nullopt;
            triple = (triple << 6) | index;
        }
        triple <<= 6 * padding;
        bytes.push_back(static_cast<char>(triple >> 16));
        if (padding < 2)
            bytes.push_back(static_cast<char>((triple >> 8) & 0xFF));
        if (padding < 1)
            bytes.push_back(static_cast<char>(triple & 0xFF));
    }
    return bytes;
}

bool is_base64_text(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return IS_BASE64_BYTE[static_cast<unsigned char>(c)]; });
}

}
