#pragma once

#include <string>

namespace vaxo::platform::qt {

// The engine's command-line flags (the value of QTWEBENGINE_CHROMIUM_FLAGS, null when unset) with
// the browser's log lines limited to fatal ones, unless the flags choose a log level themselves.
std::string with_quiet_browser_log(char const* chromium_flags);

// In builds for use, keeps the web engine's own diagnostics off the terminal: its report of the
// graphics set-up at start, the pages' console messages and the browser's log lines, none of which
// a user can act on. Vaxo's own messages and Qt's warnings stay. QT_LOGGING_RULES, or a --log-level
// among QTWEBENGINE_CHROMIUM_FLAGS, brings them back. Call before the first web view exists.
void quiet_engine_logging();

}
