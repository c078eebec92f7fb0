#pragma once

#include <string_view>

namespace vaxo::shell {

// The labels by which the shell names its two windows to the port.
inline constexpr std::string_view MAIN = "main";
inline constexpr std::string_view ORB = "orb";

}
