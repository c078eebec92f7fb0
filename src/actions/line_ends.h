#pragma once

#include <string>
#include <string_view>

// Text the page gives is written with the line ends Windows programs expect (CR LF), whatever mix
// of line ends it held.
namespace vaxo::actions {

// Every CR LF becomes LF; a CR without an LF after it stays.
std::string crlf_to_lf(std::string_view text);

// Line ends as CR LF: CR LF pairs are kept, every other LF gets a CR before it.
std::string to_crlf(std::string_view text);

}
