#include "shell/web_view_settings.h"

namespace vaxo::shell {

platform::WindowSettings& add_init_script(platform::WindowSettings& settings)
{
    settings.init_scripts.emplace_back(INIT_SCRIPT);
    return settings;
}

platform::WindowSettings& set_browser_args(platform::WindowSettings& settings)
{
    settings.browser_args = std::string(BROWSER_ARGS);
    return settings;
}

}
