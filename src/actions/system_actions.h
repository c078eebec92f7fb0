#pragma once

#include "actions/action.h"
#include "actions/system_scripts.h"

// The actions that open things and report on the computer: open_url, open_app, info and
// screenshot. The scripts are fixed; the page's values reach them only as VAXO_ environment
// variables. All of them block the request's thread.
namespace vaxo::actions {

// Hides the requesting window, waits, copies the screen, and shows the window again when it was
// visible before, whatever the copy gave.
ActionOutcome take_screenshot(ActionContext& context, ScriptRun const& run);

ActionOutcome action_open_url(ActionContext& context, ActionRequest const& request);
ActionOutcome action_open_app(ActionContext& context, ActionRequest const& request);
ActionOutcome action_info(ActionContext& context, ActionRequest const& request);
ActionOutcome action_screenshot(ActionContext& context, ActionRequest const& request);

}
