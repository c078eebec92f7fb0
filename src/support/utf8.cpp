#include "support/utf8.h"

namespace vaxo {

namespace {

    bool is_continuation(unsigned char byte)
    {
        return (byte & 0xC0) == 0x80;
    }

}

std::optional<char32_t> next_code_point(std::string_view bytes, std::size_t& pos)
{
    auto const lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    // The allowed range of the second byte narrows for E0, ED, F0 and F4 so that overlong forms,
    // surrogates and values above U+10FFFF are rejected at the earliest byte.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        ++pos;
        return std::nullopt;
    }
    std::size_t i = pos + 1;
    for (std::size_t n = 1; n < length; ++n, ++i) {
        if (i >= bytes.size()) {
            pos = i;
            return std::nullopt;
        }
        auto const byte = static_cast<unsigned char>(bytes[i]);
        bool const in_range = n == 1 ? (byte >= low && byte <= high) : is_continuation(byte);
        if (!in_range) {
            pos = i;
            return std::nullopt;
        }
        value = (value << 6) | (byte & 0x3F);
    }
    pos = i;
    return value;
}

void append_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool is_valid_utf8(std::string_view bytes)
{
    for (std::size_t pos = 0; pos < bytes.size();) {
        if (!next_code_point(bytes, pos))
            return false;
    }
    return true;
}

std::string decode_utf8_lossy(std::string_view bytes)
{
    if (is_valid_utf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    for (std::size_t pos = 0; pos < bytes.size();) {
        std::size_t const start = pos;
        if (next_code_point(bytes, pos))
            out.append(bytes.substr(start, pos - start));
        else
            append_utf8(out, REPLACEMENT_CHARACTER);
    }
    return out;
}

std::u32string to_utf32(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();)
        out.push_back(next_code_point(utf8, pos).value_or(REPLACEMENT_CHARACTER));
    return out;
}

std::string to_utf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text)
        append_utf8(out, cp);
    return out;
}

std::size_t count_chars(std::string_view utf8)
{
    std::size_t count = 0;
    for (unsigned char byte : utf8)
        count += !is_continuation(byte);
    return count;
}

std::string take_chars(std::string_view text, std::size_t n)
{
    std::size_t pos = 0;
    for (std::size_t count = 0; pos < text.size() && count < n; ++count)
        (void)next_code_point(text, pos);
    return std::string(text.substr(0, pos));
}

std::string cut_text(std::string_view text, std::size_t n)
{
    std::string head = take_chars(text, n);
    if (head.size() == text.size())
        return head;
    return head + "\xE2\x80\xA6 (cut short)";
}

std::string to_utf16le(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() * 2);
    auto put = [&out](unsigned unit) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    };
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t const cp = next_code_point(utf8, pos).value_or(REPLACEMENT_CHARACTER);
        if (cp < 0x10000) {
            put(cp);
            continue;
        }
        char32_t const v = cp - 0x10000;
        put(0xD800 + (v >> 10));
        put(0xDC00 + (v & 0x3FF));
    }
    return out;
}

}
