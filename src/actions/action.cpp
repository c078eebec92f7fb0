#include "actions/action.h"

namespace vaxo::actions {

Json ActionResult::to_json() const
{
    Json result = Json::object();
    result["ok"] = ok;
    if (!ok) {
        result["error"] = text;
        return result;
    }
    result["text"] = text;
    if (image)
        result["image"] = *image;
    return result;
}

ActionResult ok_text(std::string text) { return ActionResult { true, std::move(text), std::nullopt }; }

ActionResult error_text(std::string message) { return ActionResult { false, std::move(message), std::nullopt }; }

}
