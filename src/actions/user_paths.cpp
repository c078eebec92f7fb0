#include "actions/user_paths.h"

#include "os/fs.h"
#include "support/file_names.h"
#include "support/path_text.h"

namespace vaxo::actions {

namespace {

    constexpr std::string_view NO_HOME = "no home folder";
    constexpr std::string_view DOESNT_EXIST = "that file or folder doesn't exist";
    constexpr std::string_view WHICH_FILE = "which file? (give its path or name)";
    constexpr std::string_view NO_DOCUMENTS = "couldn't find your Documents folder";
    constexpr std::string_view APP_FOLDER_NAME = "Vaxo";

    // The folder itself may be a link or a junction to anywhere; everything made or rewritten in it
    // must stay in the user's Documents.
    bool lies_in_documents(std::filesystem::path const& documents, std::filesystem::path const& folder)
    {
        return os::canonical_path_is_inside(documents, folder);
    }

}

Result<os::CheckedPath> resolve_user_path(platform::Folders& folders, std::string const& path_text_in)
{
    auto const home = folders.known_folder(KnownFolder::profile);
    if (!home)
        return make_error(NO_HOME);
    // The system would read a path only up to a NUL, which would make it name another file.
    if (path_text_in.find('\0') != std::string::npos)
        return make_error(DOESNT_EXIST);
    // A device or a stream is refused before the system is asked to find it, which would open it.
    auto const given = path_from_text(path_text_in);
    if (auto named = check_file_name(path_text(given.filename())); !named)
        return named.error();
    auto target = os::resolve_checked_path(given);
    if (!target)
        return make_error(DOESNT_EXIST);
    auto const root = os::canonical_or_none(home).value_or(*home);
    if (!os::path_starts_with_folder(root, target->path))
        return make_error(OUTSIDE_USER_FOLDER);
    // A link may lead to such a name.
    if (auto named = check_file_name(path_text(target->path.filename())); !named)
        return named.error();
    return std::move(target).value();
}

Result<TargetFile> resolve_target_file(platform::Folders& folders, FileTarget const& target)
{
    if (target.kind == FileTarget::Kind::path) {
        auto checked = resolve_user_path(folders, target.text);
        if (!checked)
            return checked.error();
        return TargetFile { checked->path, std::move(checked).value() };
    }
    std::string const name = sanitize_file_name(target.text);
    if (name.empty())
        return make_error(WHICH_FILE);
    if (auto named = check_file_name(name); !named)
        return named.error();
    auto folder = app_documents_folder(folders);
    if (!folder)
        return folder.error();
    auto file = *folder / path_from_text(name);
    auto checked = os::resolve_checked_path(file);
    if (!checked)
        return make_error("there's no file called " + name + " in Documents\\Vaxo");
    if (auto named = check_file_name(path_text(checked->path.filename())); !named)
        return named.error();
    return TargetFile { std::move(file), std::move(checked).value() };
}

bool lies_in_user_folders(platform::Folders& folders, std::filesystem::path const& canonical)
{
    auto const home = folders.known_folder(KnownFolder::profile);
    if (os::path_starts_with_folder(os::canonical_or_none(home), canonical))
        return true;
    auto const documents = folders.known_folder(KnownFolder::documents);
    if (!documents)
        return false;
    return os::path_starts_with_folder(os::canonical_or_none(*documents / path_from_text(APP_FOLDER_NAME)), canonical);
}

Result<std::filesystem::path> app_documents_folder(platform::Folders& folders)
{
    auto const documents = folders.known_folder(KnownFolder::documents);
    if (!documents)
        return make_error(NO_DOCUMENTS);
    auto folder = *documents / path_from_text(APP_FOLDER_NAME);
    if (auto created = os::create_folder_all(folder); !created)
        return created.error();
    if (!lies_in_documents(*documents, folder))
        return make_error(OUTSIDE_USER_FOLDER);
    return folder;
}

void remove_file_action_leftovers(platform::Folders& folders)
{
    auto const documents = folders.known_folder(KnownFolder::documents);
    if (!documents)
        return;
    auto const folder = *documents / path_from_text(APP_FOLDER_NAME);
    if (lies_in_documents(*documents, folder))
        os::remove_replace_leftovers(folder, os::Subfolders::include);
}

}
