#pragma once

#include "support/result.h"

#include <string>
#include <string_view>

// Names for new files and folders that a page gives: cleaned, and held to what Windows reads as a
// file's name, on every system.
namespace vaxo {

// The answers to a name that Windows does not read as a file's (check_file_name).
inline constexpr std::string_view DEVICE_NAME = "Windows reads that name as a device, not a file";
inline constexpr std::string_view STREAM_NAME = "Windows reads that name as a hidden part of another file, not a file";

// Keeps letters, numbers, space and - _ . ( ), at most 80 of them; then trims white space, removes
// the dots at the start and, as Windows would, the dots and blanks at the end. Possibly empty; it
// may still be a device's name, which check_file_name refuses.
std::string sanitize_file_name(std::string_view text);

// Refuses a file's name that Windows reads as something else than a file in its folder, on every
// system: a device's (DEVICE_NAME: CON, NUL, COM1... with any extension) or a stream of another file
// (STREAM_NAME: a name with a colon). Every file action holds the names it is given, and the names
// their paths lead to, to it.
Status check_file_name(std::string_view name);

}
