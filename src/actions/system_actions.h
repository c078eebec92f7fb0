#pragma once

#include "actions/action.h"
#include "actions/system_scripts.h"

// The actions that open things and report on the computer: open_url, open_app, info and
// screenshot. The scripts are fixed; the page's values reach them only as VAXO_ environment
// variables. open_url finishes on the request's thread; the scripts run later, in their turn.
namespace vaxo::actions {

// Hides the requesting window, waits, copies the screen, and shows the window again when it was
// visible before, whatever the copy gave; in an input turn, as it moves the focus.
ActionOutcome take_screenshot(ActionContext& context, ScriptRun const& run, InputTurn const& turn);

ActionOutcome action_open_url(ActionContext& context, OpenUrlRequest const& request);
ActionStep action_open_app(ActionContext& context, OpenAppRequest const& request);
ActionStep action_info(ActionContext& context, NoMembers const& request);
ActionStep action_screenshot(ActionContext& context, NoMembers const& request);

}
