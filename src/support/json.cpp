#include "support/json.h"

namespace vaxo {

std::optional<Json> parse_json(std::string_view text)
{
    // The parser's own exceptions stay inside this function.
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::string print_json(Json const& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string json_string_literal(std::string_view text)
{
    return print_json(Json(std::string(text)));
}

Json const* json_member(Json const& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto const it = object.find(key);
    if (it == object.end())
        return nullptr;
    return &*it;
}

}
