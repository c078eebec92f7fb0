#pragma once

#include "support/result.h"

namespace vaxo::platform::qt {

// Whether the web engine's sandbox is off for this process, given the values of
// QTWEBENGINE_DISABLE_SANDBOX and QTWEBENGINE_CHROMIUM_FLAGS (null when unset). The engine takes the
// first being set at all, whatever its value, or a no-sandbox switch among the second.
bool engine_sandbox_off(char const* disable_sandbox, char const* chromium_flags);

// Fails, saying why and what to do, when the program runs as root with the engine's sandbox on:
// the engine cannot run so and would end the process with a line of its own as soon as it starts.
Status check_engine_sandbox();

}
