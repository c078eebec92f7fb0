#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vaxo {

// The script that calls a function the page may have put on its window, and does nothing while it
// has not: "window.f&&window.f(" for `function` f.
std::string page_call_prefix(std::string_view function);

// "window.f&&window.f(a,b,...)": each argument is already a script expression (a JSON literal).
std::string page_call(std::string_view function, std::initializer_list<std::string_view> arguments);

}
