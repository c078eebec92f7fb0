#pragma once

#include <string_view>

namespace vaxo::platform::qt {

// Whether the engine's command-line flags (the value of QTWEBENGINE_CHROMIUM_FLAGS, null when unset)
// hold the switch `name` (without dashes). The engine reads a switch with either one or two dashes,
// and a value after "=" keeps it a switch.
bool has_engine_switch(char const* chromium_flags, std::string_view name);

}
