#include "actions/dispatch.h"

#include <algorithm>

namespace vaxo::actions {

ActionStep run_action(ActionContext& context, ActionRequest const& request)
{
    std::string const name = read_request<RequestHeader>(request).action;
    auto const entry = std::ranges::find(CATALOGUE, name, &CatalogueEntry::name);
    if (entry == CATALOGUE.end())
        return make_error("unknown action " + name);
    return entry->carry_out(context, request);
}

}
