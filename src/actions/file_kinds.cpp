#include "actions/file_kinds.h"

#include <algorithm>

namespace vaxo::actions {

bool extension_in(std::span<std::string_view const> list, std::string_view extension)
{
    return std::find(list.begin(), list.end(), extension) != list.end();
}

bool is_writable_text(std::string_view extension)
{
    return extension_in(TEXT_EXTENSIONS, extension) && !extension_in(READ_ONLY_TEXT_EXTENSIONS, extension);
}

}
