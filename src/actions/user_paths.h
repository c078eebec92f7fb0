#pragma once

#include "actions/requests.h"
#include "os/checked_files.h"
#include "platform/folders.h"
#include "support/result.h"

#include <filesystem>
#include <string>
#include <string_view>

// Keeping file actions inside the user's own folders: the paths and names a page gives, resolved to
// files there, and the folder Documents\Vaxo where Vaxo makes and rewrites files. Stateless; runs on
// the calling request's thread.
namespace vaxo::actions {

// The answer to a path, or a name's link, that leads out of the user's folders.
inline constexpr std::string_view OUTSIDE_USER_FOLDER = "Vaxo only looks inside your own user folder";

// An existing file or folder inside the user's profile folder, canonical, with the identity of what
// was found there; or "no home folder", "that file or folder doesn't exist", "Vaxo only looks
// inside your own user folder", or check_file_name's answer for the last name given or found. The
// text is used as it is: not trimmed, relative to the current folder when relative.
Result<os::CheckedPath> resolve_user_path(platform::Folders& folders, std::string const& path_text);

// The file a rewriting or adding action works on.
struct TargetFile {
    std::filesystem::path shown; // as replies name it: canonical by "path", plain by "name"
    os::CheckedPath checked; // where its links lead, and what is there: what the rules look at
};

// A path through resolve_user_path, else the cleaned name in Documents\Vaxo, which must exist.
// A name may be a link that leads anywhere; the actions hold the file it leads to to their rules.
Result<TargetFile> resolve_target_file(platform::Folders& folders, FileTarget const& target);

// Where an adding action may reach: inside the profile folder, as a path must be, or inside
// Documents\Vaxo, wherever the Documents folder lies. `canonical` is a canonical path.
bool lies_in_user_folders(platform::Folders& folders, std::filesystem::path const& canonical);

// Documents\Vaxo in plain form, created when missing. Refused with "Vaxo only looks inside your
// own user folder" when, its links resolved, it lies outside the Documents folder.
Result<std::filesystem::path> app_documents_folder(platform::Folders& folders);

// Removes what rewrites cut short by a kill left in Documents\Vaxo and the folders below it, the
// only place write_file rewrites files. At start, before any request runs; creates nothing.
void remove_file_action_leftovers(platform::Folders& folders);

}
