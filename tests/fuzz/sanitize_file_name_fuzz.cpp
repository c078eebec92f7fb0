#include "support/file_names.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Whatever the page sends as a name, what is left is a plain, valid name of at most 80
// characters that cannot climb out of its folder, and that Windows keeps as it is.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const input(reinterpret_cast<char const*>(data), size);
    std::string const name = vaxo::sanitize_file_name(input);
    if (!vaxo::is_valid_utf8(name) || vaxo::count_chars(name) > 80)
        std::abort();
    if (name.empty())
        return 0;
    if (name.front() == '.' || name.back() == '.' || name.back() == ' ')
        std::abort();
    for (std::size_t pos = 0; pos < name.size();) {
        char32_t const c = *vaxo::next_code_point(name, pos);
        bool const allowed
            = vaxo::is_alphanumeric(c) || c == U' ' || c == U'-' || c == U'_' || c == U'.' || c == U'(' || c == U')';
        if (!allowed)
            std::abort();
    }
    return 0;
}
