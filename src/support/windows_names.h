#pragma once

#include <string_view>

// A file's name as Windows reads it, whatever system the name is on: the rules that judge a file by
// its name must see what Windows will make of it, not the text as it was given. Only the text of one
// name (no separators) is read.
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

}
