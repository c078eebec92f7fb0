#include "actions/line_ends.h"

namespace vaxo::actions {

std::string crlf_to_lf(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

std::string to_crlf(std::string_view text)
{
    std::string const lf = crlf_to_lf(text);
    std::string out;
    out.reserve(lf.size() + lf.size() / 16);
    for (char const c : lf) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

}
