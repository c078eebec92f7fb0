#include "support/path_parts.h"
#include "support/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Any path text in either style: the extension is valid text without separators, and a path
// always lies inside itself.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using vaxo::PathStyle;
    std::string_view const input(reinterpret_cast<char const*>(data), size);
    for (PathStyle const style : { PathStyle::posix, PathStyle::windows }) {
        std::string const extension = vaxo::file_extension(input, style);
        char const separator = style == PathStyle::windows ? '\\' : '/';
        if (!vaxo::is_valid_utf8(extension) || extension.find(separator) != std::string::npos)
            std::abort();
        auto const stem = vaxo::stem_to_string(input, style);
        if (stem && !vaxo::is_valid_utf8(*stem))
            std::abort();
        if (!vaxo::path_is_inside(input, input, style))
            std::abort();
    }
    return 0;
}
