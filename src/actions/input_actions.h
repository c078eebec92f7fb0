#pragma once

#include "actions/action.h"
#include "actions/input_scripts.h"

// The actions that act on the keyboard, the media keys and the windows: run, type, keys, media and
// focus. Each runs a fixed script; the page's values reach it only as VAXO_ environment variables.
// All of them block the request's thread for their dialog and their script run.
namespace vaxo::actions {

ActionOutcome action_run(ActionContext& context, ActionRequest const& request);
ActionOutcome action_type(ActionContext& context, ActionRequest const& request);
ActionOutcome action_keys(ActionContext& context, ActionRequest const& request);
ActionOutcome action_media(ActionContext& context, ActionRequest const& request);
ActionOutcome action_focus(ActionContext& context, ActionRequest const& request);

}
