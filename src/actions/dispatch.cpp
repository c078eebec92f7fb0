#include "actions/dispatch.h"

#include "actions/consent.h"

#include <algorithm>

namespace vaxo::actions {

namespace {

using Action = ActionOutcome (*)(ActionContext&, ActionRequest const&);

struct CatalogueEntry {
    std::string_view name;
    Action action;
};

// Named in the catalogue but not built into this program yet: the page hears so rather than nothing.
ActionOutcome not_available(ActionContext&, ActionRequest const&)
{
    return make_error("that action isn't available yet");
}

constexpr std::array<CatalogueEntry, 16> CATALOGUE = { {
    { "run", not_available },
    { "type", not_available },
    { "keys", not_available },
    { "media", not_available },
    { "focus", not_available },
    { "open_url", not_available },
    { "open_app", not_available },
    { "info", not_available },
    { "screenshot", not_available },
    { "find", not_available },
    { "read", not_available },
    { "open_path", not_available },
    { "write_file", not_available },
    { "append_file", not_available },
    { "create_file", not_available },
    { "create_folder", not_available },
} };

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
