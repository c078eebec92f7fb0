#pragma once

#include "actions/action.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace vaxo::actions {

// The reply the page would get for an outcome, printed as it is sent.
inline std::string reply(ActionOutcome const& outcome)
{
    return print_json(action_result(outcome));
}

inline std::string repeat(std::string_view piece, std::size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// {"a": action, key: value}
inline Json with_member(std::string_view action, std::string_view key, Json value)
{
    Json request = Json::object();
    request["a"] = std::string(action);
    request[std::string(key)] = std::move(value);
    return request;
}

inline std::size_t line_count(std::string_view text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

}
