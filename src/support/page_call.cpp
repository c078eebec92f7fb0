#include "support/page_call.h"

namespace vaxo {

namespace {

    constexpr std::string_view WINDOW = "window.";
    constexpr std::string_view IF_DEFINED = "&&window.";

    void append_prefix(std::string& script, std::string_view function)
    {
        script.append(WINDOW).append(function).append(IF_DEFINED).append(function).push_back('(');
    }

}

std::string page_call_prefix(std::string_view function)
{
    std::string prefix;
    prefix.reserve(WINDOW.size() + IF_DEFINED.size() + 2 * function.size() + 1);
    append_prefix(prefix, function);
    return prefix;
}

std::string page_call(std::string_view function, std::initializer_list<std::string_view> arguments)
{
    // Sized once: a reply may carry a screenshot of several megabytes.
    std::size_t size = WINDOW.size() + IF_DEFINED.size() + 2 * function.size() + 1 + arguments.size();
    for (auto const argument : arguments)
        size += argument.size();
    std::string script;
    script.reserve(size);
    append_prefix(script, function);
    std::string_view separator;
    for (auto const argument : arguments) {
        script.append(separator).append(argument);
        separator = ",";
    }
    script.push_back(')');
    return script;
}

}
