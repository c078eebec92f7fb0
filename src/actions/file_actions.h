#pragma once

#include "actions/action.h"

// The actions on the user's files. Each takes its request's members as plain values (the file it
// names, the text, whether to open the file), makes its checks on those in a fixed order and answers
// with ok_text or an error text for the user. They run on the request's
// thread; the ones that write wait for each other, so two requests never interleave their writes.
namespace vaxo::actions {

ActionOutcome action_find(ActionContext& context, FindRequest const& request);
ActionOutcome action_read(ActionContext& context, PathRequest const& request);
ActionOutcome action_open_path(ActionContext& context, PathRequest const& request);
ActionOutcome action_write_file(ActionContext& context, WriteFileRequest const& request);
ActionOutcome action_append_file(ActionContext& context, AppendFileRequest const& request);
ActionOutcome action_create_file(ActionContext& context, CreateFileRequest const& request);
ActionOutcome action_create_folder(ActionContext& context, CreateFolderRequest const& request);

}
