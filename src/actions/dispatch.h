#pragma once

#include "actions/action.h"
#include "actions/file_actions.h"
#include "actions/input_actions.h"
#include "actions/system_actions.h"

#include <array>
#include <string_view>

namespace vaxo::actions {

namespace detail {

    template<typename Action> struct ActionRequestType;
    template<typename Outcome, typename Request> struct ActionRequestType<Outcome (*)(ActionContext&, Request const&)> {
        using type = Request;
    };

}

// An action on a page's request: its members read from the JSON (requests.h), then the action on
// those plain values. The catalogue reaches every action this way.
template<auto action> auto from_json(ActionContext& context, ActionRequest const& json)
{
    using Request = typename detail::ActionRequestType<decltype(action)>::type;
    return action(context, read_request<Request>(json));
}

template<auto action> ActionStep catalogued(ActionContext& context, ActionRequest const& json)
{
    return from_json<action>(context, json);
}

struct CatalogueEntry {
    std::string_view name;
    ActionStep (*carry_out)(ActionContext&, ActionRequest const&);
};

// The actions a page may name in "a", matched exactly, byte for byte.
inline constexpr auto CATALOGUE = std::to_array<CatalogueEntry>({
    { "run", catalogued<action_run> },
    { "type", catalogued<action_type> },
    { "keys", catalogued<action_keys> },
    { "media", catalogued<action_media> },
    { "focus", catalogued<action_focus> },
    { "open_url", catalogued<action_open_url> },
    { "open_app", catalogued<action_open_app> },
    { "info", catalogued<action_info> },
    { "screenshot", catalogued<action_screenshot> },
    { "find", catalogued<action_find> },
    { "read", catalogued<action_read> },
    { "open_path", catalogued<action_open_path> },
    { "write_file", catalogued<action_write_file> },
    { "append_file", catalogued<action_append_file> },
    { "create_file", catalogued<action_create_file> },
    { "create_folder", catalogued<action_create_folder> },
});

// Runs the named action of a request that has passed the consent gate, on the request's own thread,
// and gives its outcome or the PowerShell work that makes it; "unknown action <name>" when no action
// has that name. Blocks for as long as the action's dialog and its work on this thread take.
ActionStep run_action(ActionContext& context, ActionRequest const& request);

}
