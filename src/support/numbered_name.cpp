#include "support/numbered_name.h"

#include "support/path_parts.h"

namespace vaxo {

std::string numbered_name(std::string_view name, std::uint32_t n)
{
    if (n <= 1)
        return std::string(name);
    std::string const stem = stem_to_string(name, NATIVE_PATH_STYLE).value_or(std::string(name));
    std::string const extension = file_extension(name, NATIVE_PATH_STYLE);
    std::string numbered = stem + " (" + std::to_string(n) + ")";
    // Windows would drop a dot at the end, and the name given must be the name the file gets.
    if (!extension.empty())
        numbered += "." + extension;
    return numbered;
}

}
