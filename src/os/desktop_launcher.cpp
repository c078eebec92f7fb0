#include "os/desktop_launcher.h"

#include <array>

namespace vaxo::os {

namespace {

    constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
    constexpr std::array LAUNCHER_GROUPS
        = { std::string_view("[Desktop Entry]"), std::string_view("[KDE Desktop Entry]") };

    bool is_blank(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    }

    std::string_view trimmed(std::string_view line)
    {
        while (!line.empty() && is_blank(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && is_blank(line.back()))
            line.remove_suffix(1);
        return line;
    }

    // A line cut off by the end of the head may still grow into a group header.
    bool may_become_launcher_group(std::string_view start)
    {
        for (auto const group : LAUNCHER_GROUPS) {
            if (group.starts_with(start))
                return true;
        }
        return false;
    }

}

bool may_be_desktop_launcher(std::string_view head, bool whole)
{
    // A head cut inside the byte-order mark has not begun its first line.
    if (!whole && BYTE_ORDER_MARK.starts_with(head))
        return true;
    if (head.starts_with(BYTE_ORDER_MARK))
        head.remove_prefix(BYTE_ORDER_MARK.size());
    while (!head.empty()) {
        std::size_t const end = head.find('\n');
        bool const complete = end != std::string_view::npos || whole;
        std::string_view const line = trimmed(head.substr(0, end));
        head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
        if (line.empty() || line.front() == '#') {
            if (!complete)
                return true;
            continue;
        }
        if (!complete)
            return may_become_launcher_group(line);
        for (auto const group : LAUNCHER_GROUPS) {
            if (line == group)
                return true;
        }
        return false;
    }
    return !whole;
}

}
