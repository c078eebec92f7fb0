#include "actions/action.h"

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

}
