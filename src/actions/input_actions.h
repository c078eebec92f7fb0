#pragma once

#include "actions/action.h"
#include "actions/input_scripts.h"

// The actions that act on the keyboard, the media keys and the windows: run, type, keys, media and
// focus. Each runs a fixed script; the page's values reach it only as VAXO_ environment variables.
// The run action blocks the request's thread for its dialog; the scripts run later, in their turn.
namespace vaxo::actions {

ActionStep action_run(ActionContext& context, RunRequest const& request);
ActionStep action_type(ActionContext& context, TypeRequest const& request);
ActionStep action_keys(ActionContext& context, KeysRequest const& request);
ActionStep action_media(ActionContext& context, MediaRequest const& request);
ActionStep action_focus(ActionContext& context, FocusRequest const& request);

}
