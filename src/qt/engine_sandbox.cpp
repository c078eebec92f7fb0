#include "qt/engine_sandbox.h"

#include "qt/engine_switches.h"

#include <cstdlib>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace vaxo::platform::qt {

namespace {

    constexpr char const* ROOT_WITH_SANDBOX
        = "the web engine's sandbox cannot run as root; start Vaxo as a normal user, or, on a development "
          "machine, turn the sandbox off for this launch with QTWEBENGINE_DISABLE_SANDBOX=1";

}

bool engine_sandbox_off(char const* disable_sandbox, char const* chromium_flags)
{
    return disable_sandbox != nullptr || has_engine_switch(chromium_flags, "no-sandbox");
}

Status check_engine_sandbox()
{
#if defined(_WIN32)
    return {};
#else
    bool const root = getuid() == 0 || geteuid() == 0;
    if (!root
        || engine_sandbox_off(std::getenv("QTWEBENGINE_DISABLE_SANDBOX"), std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")))
        return {};
    return make_error(ROOT_WITH_SANDBOX);
#endif
}

}
