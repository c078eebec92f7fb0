#include "support/numbered_name.h"

#include "support/path_parts.h"

namespace vaxo {

std::string numbered_name(std::string_view name, std::uint32_t n)
{
    if (n <= 1)
        return std::string(name);
    std::string const stem = stem_to_string(name, NATIVE_PATH_STYLE).value_or(std::string(name));
    return stem + " (" + std::to_string(n) + ")." + file_extension(name, NATIVE_PATH_STYLE);
}

}
