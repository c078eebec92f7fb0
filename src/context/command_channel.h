#pragma once

#include "context/permissions.h"

#include <string>
#include <string_view>

// The framework's command channel between pages and the program: pages call a command by name
// through an internal invoke function, which reaches the adapter over a URL scheme of its own; the
// permission authority answers. Nothing is granted, so every call fails with the refusal text.
namespace vaxo::context {

// Calls arrive as "<scheme>://localhost/<command name, percent-encoded>"; the body holds the
// arguments, which nothing reads since no command runs.
inline constexpr std::string_view COMMAND_SCHEME = "vaxo-ipc";

// The content type tells the page's invoke function whether the body is a result or an error.
inline constexpr std::string_view RESULT_CONTENT_TYPE = "application/json";
inline constexpr std::string_view ERROR_CONTENT_TYPE = "application/x-vaxo-error+json";

struct CommandAnswer {
    bool failed = true;
    std::string body; // a JSON value
};

// The answer to a call: the refusal "Command <name as sent> not allowed by ACL" as a JSON string.
// A call that a grant allowed would still run nothing: the program registers no command handler.
CommandAnswer answer_command_call(PermissionAuthority const& authority, CommandCall const& call);

// The command name from the decoded path of a call's address ("/plugin:opener|open_url").
std::string command_name_from_path(std::string_view path);

// Scripts the framework puts into every page of both windows, before the page's own scripts, in
// this order: the internal invoke function (window.__VAXO_INTERNALS__.invoke), the opener's link
// handling and the dialog service's replacements of window.alert and window.confirm.
extern std::string_view const INVOKE_PAGE_SCRIPT;
extern std::string_view const OPENER_PAGE_SCRIPT;
extern std::string_view const DIALOG_PAGE_SCRIPT;

}
