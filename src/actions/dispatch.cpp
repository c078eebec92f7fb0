#include "actions/dispatch.h"

#include "actions/file_actions.h"
#include "actions/input_actions.h"
#include "actions/system_actions.h"

#include <algorithm>

namespace vaxo::actions {

namespace {

    using Action = ActionStep (*)(ActionContext&, ActionRequest const&);

    // An action that finishes on the request's own thread.
    template<ActionOutcome (*action)(ActionContext&, ActionRequest const&)>
    ActionStep at_once(ActionContext& context, ActionRequest const& request)
    {
        return action(context, request);
    }

    struct CatalogueEntry {
        std::string_view name;
        Action action;
    };

    constexpr auto CATALOGUE = std::to_array<CatalogueEntry>({
        { "run", action_run },
        { "type", action_type },
        { "keys", action_keys },
        { "media", action_media },
        { "focus", action_focus },
        { "open_url", at_once<action_open_url> },
        { "open_app", action_open_app },
        { "info", action_info },
        { "screenshot", action_screenshot },
        { "find", at_once<action_find> },
        { "read", at_once<action_read> },
        { "open_path", at_once<action_open_path> },
        { "write_file", at_once<action_write_file> },
        { "append_file", at_once<action_append_file> },
        { "create_file", at_once<action_create_file> },
        { "create_folder", at_once<action_create_folder> },
    });

    static_assert(std::ranges::equal(CATALOGUE, ACTION_NAMES, {}, &CatalogueEntry::name));

}

ActionStep run_action(ActionContext& context, ActionRequest const& request)
{
    std::string const name = request_str(request, "a");
    auto const entry = std::ranges::find(CATALOGUE, name, &CatalogueEntry::name);
    if (entry == CATALOGUE.end())
        return make_error("unknown action " + name);
    return entry->action(context, request);
}

}
