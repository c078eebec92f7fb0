#include "platform/qt/engine_sandbox.h"

#include <cstdlib>
#include <sstream>
#include <string>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace vaxo::platform::qt {

namespace {

    constexpr char const* ROOT_WITH_SANDBOX
        = "the web engine's sandbox cannot run as root; start Vaxo as a normal user, or, on a development "
          "machine, turn the sandbox off for this launch with QTWEBENGINE_DISABLE_SANDBOX=1";

    // The engine reads a switch with either one or two dashes, and a value after "=" keeps it a switch.
    bool is_no_sandbox_switch(std::string word)
    {
        if (word.starts_with("--"))
            word.erase(0, 2);
        else if (word.starts_with("-"))
            word.erase(0, 1);
        else
            return false;
        return word.substr(0, word.find('=')) == "no-sandbox";
    }

}

bool engine_sandbox_off(char const* disable_sandbox, char const* chromium_flags)
{
    if (disable_sandbox)
        return true;
    if (!chromium_flags)
        return false;
    std::istringstream words(chromium_flags);
    for (std::string word; words >> word;) {
        if (is_no_sandbox_switch(word))
            return true;
    }
    return false;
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
