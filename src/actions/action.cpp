#include "actions/action.h"

#include "support/utf8.h"

namespace vaxo::actions {

Json ok_text(std::string text)
{
    Json result = Json::object();
    result["ok"] = true;
    result["text"] = std::move(text);
    return result;
}

Json action_result(ActionOutcome const& outcome)
{
    if (outcome)
        return outcome.value();
    Json result = Json::object();
    result["ok"] = false;
    result["error"] = outcome.message();
    return result;
}

std::string request_str(ActionRequest const& request, std::string_view key)
{
    Json const* member = json_member(request, key);
    if (member == nullptr || !member->is_string())
        return {};
    return member->get<std::string>();
}

std::string take_chars(std::string_view text, std::size_t n)
{
    std::size_t pos = 0;
    for (std::size_t count = 0; pos < text.size() && count < n; ++count)
        (void)next_code_point(text, pos);
    return std::string(text.substr(0, pos));
}

std::string cut_text(std::string_view text, std::size_t n)
{
    std::string head = take_chars(text, n);
    if (head.size() == text.size())
        return head;
    return head + "\xE2\x80\xA6 (cut short)";
}

}
