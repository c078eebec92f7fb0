#pragma once

#include "actions/action.h"

// The actions on the user's files. Each reads its members from the request once, at its top, into
// plain values (the file it names, the text, whether to open the file), makes its checks on those in
// a fixed order and answers with ok_text or an error text for the user. They run on the request's
// thread; the ones that write wait for each other, so two requests never interleave their writes.
namespace vaxo::actions {

ActionOutcome action_find(ActionContext& context, ActionRequest const& request);
ActionOutcome action_read(ActionContext& context, ActionRequest const& request);
ActionOutcome action_open_path(ActionContext& context, ActionRequest const& request);
ActionOutcome action_write_file(ActionContext& context, ActionRequest const& request);
ActionOutcome action_append_file(ActionContext& context, ActionRequest const& request);
ActionOutcome action_create_file(ActionContext& context, ActionRequest const& request);
ActionOutcome action_create_folder(ActionContext& context, ActionRequest const& request);

}
