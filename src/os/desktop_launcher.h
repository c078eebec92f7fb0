#pragma once

#include <cstddef>
#include <string_view>

// Desktop launchers (freedesktop desktop entries) run their command when the desktop opens them,
// and desktops tell them by their content as well as by the name ".desktop".
namespace vaxo::os {

// How much of a file is read to tell. Desktops look at the first few dozen bytes; launchers written
// by hand may start with comments, and 64 KiB is far more than any takes, yet little to read before
// each opening.
inline constexpr std::size_t LAUNCHER_HEAD_BYTES = 65536;

// True when `head`, the first bytes of a file (all of it when `whole`), may be a launcher: its first
// line that is neither blank nor a comment is the group header "[Desktop Entry]" (or the older
// "[KDE Desktop Entry]"), blanks around it allowed. A head that ends before such a line can be told
// apart counts as one.
bool may_be_desktop_launcher(std::string_view head, bool whole);

}
