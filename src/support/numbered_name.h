#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vaxo {

// The n-th name tried for a new file whose wanted name is taken: the name itself first (n = 1),
// then "stem (n).ext" from n = 2 on, with the lower-cased extension; "stem (n)" for a name without
// one. `name` is a plain file name in the system's own path style.
std::string numbered_name(std::string_view name, std::uint32_t n);

}
