#include "os/known_folders.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace vaxo::os {

namespace {

    std::optional<std::filesystem::path> folder_path(KNOWNFOLDERID const& id)
    {
        PWSTR path = nullptr;
        HRESULT const result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
        std::optional<std::filesystem::path> out;
        if (SUCCEEDED(result) && path != nullptr)
            out = std::filesystem::path(path);
        CoTaskMemFree(path);
        return out;
    }

}

std::optional<std::filesystem::path> system_known_folder(KnownFolder folder)
{
    switch (folder) {
    case KnownFolder::profile:
        return folder_path(FOLDERID_Profile);
    case KnownFolder::desktop:
        return folder_path(FOLDERID_Desktop);
    case KnownFolder::documents:
        return folder_path(FOLDERID_Documents);
    case KnownFolder::downloads:
        return folder_path(FOLDERID_Downloads);
    case KnownFolder::pictures:
        return folder_path(FOLDERID_Pictures);
    case KnownFolder::videos:
        return folder_path(FOLDERID_Videos);
    case KnownFolder::music:
        return folder_path(FOLDERID_Music);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> system_app_data_folder(std::string_view identifier)
{
    auto roaming = folder_path(FOLDERID_RoamingAppData);
    if (!roaming)
        return std::nullopt;
    return *roaming / std::filesystem::path(std::u8string(identifier.begin(), identifier.end()));
}

}
