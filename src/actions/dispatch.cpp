#include "actions/dispatch.h"

#include "actions/consent.h"
#include "actions/file_actions.h"
#include "actions/input_actions.h"
#include "actions/system_actions.h"

#include <algorithm>

namespace vaxo::actions {

namespace {

    using Action = ActionOutcome (*)(ActionContext&, ActionRequest const&);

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
        { "open_url", action_open_url },
        { "open_app", action_open_app },
        { "info", action_info },
        { "screenshot", action_screenshot },
        { "find", action_find },
        { "read", action_read },
        { "open_path", action_open_path },
        { "write_file", action_write_file },
        { "append_file", action_append_file },
        { "create_file", action_create_file },
        { "create_folder", action_create_folder },
    });

    static_assert(std::ranges::equal(CATALOGUE, ACTION_NAMES, {}, &CatalogueEntry::name));

}

ActionOutcome run_action(ActionContext& context, ActionRequest const& request)
{
    std::string const name = request_str(request, "a");
    if (Status const gate = consent_gate(context); !gate)
        return gate.error();
    auto const entry = std::ranges::find(CATALOGUE, name, &CatalogueEntry::name);
    if (entry == CATALOGUE.end())
        return make_error("unknown action " + name);
    return entry->action(context, request);
}

}
