#pragma once

#include "support/json.h"
#include "support/result.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What pages could be allowed to call over the framework's command channel, and what they are
// allowed: nothing. The catalogue describes every command the framework core and its dialog and
// opener services offer; the grants stay empty, so every call is refused.
namespace vaxo::context {

struct PermissionEntry {
    std::string identifier; // equal to the entry's key in its table
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    std::optional<std::vector<Json>> allowed_scope;
    std::optional<std::vector<Json>> denied_scope;
};

struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions; // kept in the order given
};

struct PluginPermissionTable {
    PermissionSet default_set;
    std::map<std::string, PermissionEntry> permissions;
    std::map<std::string, PermissionSet> permission_sets;
};

// By table key: "core", "core:app" ... "core:window", "dialog", "opener".
using PermissionCatalogue = std::map<std::string, PluginPermissionTable>;

// Where a grant applies: a window and web view label ("*" for any) and, for remote pages, an
// origin ("*" for any); a grant without an origin applies to pages served from inside the program.
struct CommandGrant {
    std::string window = "*";
    std::string webview = "*";
    std::optional<std::string> remote_origin;
    std::vector<std::uint64_t> scope_ids;
};

struct ScopeValues {
    std::vector<Json> allow;
    std::vector<Json> deny;
};

struct CommandGrants {
    std::map<std::string, std::vector<CommandGrant>> allowed_commands; // by command name as called
    std::map<std::string, std::vector<CommandGrant>> denied_commands;
    std::map<std::uint64_t, ScopeValues> command_scopes; // by scope id of a grant
    std::map<std::string, ScopeValues> global_scopes; // by table key
};

// A call over the command channel, as the page made it.
struct CommandCall {
    std::string name; // e.g. "plugin:opener|open_url"
    std::string window;
    std::string webview;
    std::string origin; // the calling page's origin, e.g. "https://vaxobusiness.chat"
    bool local = false; // served from inside the program
};

// The catalogue and the grants together: the framework's answer to every command call. Built
// once before the application exists and never changed, so reading it needs no lock.
class PermissionAuthority {
public:
    PermissionAuthority(PermissionCatalogue catalogue, CommandGrants grants);

    PermissionCatalogue const& catalogue() const { return m_catalogue; }
    CommandGrants const& grants() const { return m_grants; }

    // Succeeds only when a grant allows the call and none denies it. A refusal carries
    // "Command <name as sent> not allowed by ACL", the text the calling page receives.
    Status authorize(CommandCall const& call) const;

private:
    PermissionCatalogue m_catalogue;
    CommandGrants m_grants;
};

PermissionCatalogue build_permission_catalogue();
CommandGrants build_command_grants();

// The refusal text for a command name exactly as the page sent it.
std::string command_refusal(std::string_view name);

}
