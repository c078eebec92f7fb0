#pragma once

#include "support/result.h"

#include <string>
#include <string_view>

// Files' names as Windows reads them, whatever system the name is on: the rules that judge a file by
// its name must see what Windows will make of it, not the text as it was given. Only the text of one
// name (no separators) is read. And the names for new files and folders that a page gives: cleaned,
// and held to what Windows reads as a file's name, on every system.
namespace vaxo {

// The name as Windows keeps it: Windows drops the dots and blanks at a name's end, so "setup." is
// "setup" and "report.pdf " is "report.pdf". Those at its start, and other white space, stay.
std::string_view name_as_windows_keeps(std::string_view name);

// True when Windows reads the name as a device's rather than a file's: CON, PRN, AUX, NUL, CONIN$,
// CONOUT$, and COM and LPT followed by a digit or a superscript one, two or three, in any case of
// the letters; also with an extension or a stream after it, and blanks before those ("nul.txt",
// "NUL.tar.gz", "CON .txt", "aux:x"). Such a name opens the device, not a file in the folder.
bool is_windows_device_name(std::string_view name);

// True when the name holds a colon, with which Windows names a stream, a hidden part of another file
// ("file.txt:evil.exe" is the stream evil.exe of file.txt).
bool names_windows_stream(std::string_view name);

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
