#include "qt/engine_switches.h"

#include <sstream>
#include <string>

namespace vaxo::platform::qt {

bool has_engine_switch(char const* chromium_flags, std::string_view name)
{
    if (!chromium_flags)
        return false;
    std::istringstream words(chromium_flags);
    for (std::string word; words >> word;) {
        if (word.starts_with("--"))
            word.erase(0, 2);
        else if (word.starts_with("-"))
            word.erase(0, 1);
        else
            continue;
        if (std::string_view(word).substr(0, word.find('=')) == name)
            return true;
    }
    return false;
}

}
