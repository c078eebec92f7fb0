#include "support/path_text.h"

#include "support/utf8.h"

namespace vaxo {

namespace {

#ifdef _WIN32
    std::string utf16_lossy(std::wstring_view text)
    {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            char32_t const unit = static_cast<char16_t>(text[i]);
            bool const high = unit >= 0xD800 && unit <= 0xDBFF;
            bool const low = unit >= 0xDC00 && unit <= 0xDFFF;
            if (high && i + 1 < text.size()) {
                char32_t const next = static_cast<char16_t>(text[i + 1]);
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                    ++i;
                    continue;
                }
            }
            append_utf8(out, high || low ? REPLACEMENT_CHARACTER : unit);
        }
        return out;
    }
#endif

}

std::string path_text(std::filesystem::path const& path)
{
#ifdef _WIN32
    return utf16_lossy(path.native());
#else
    return decode_utf8_lossy(path.native());
#endif
}

std::filesystem::path path_from_text(std::string_view text)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::path(std::string(text));
#endif
}

}
