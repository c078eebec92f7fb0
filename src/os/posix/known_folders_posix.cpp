#include "os/known_folders.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace vaxo::os {

namespace {

    std::optional<std::filesystem::path> environment_path(char const* name)
    {
        char const* value = std::getenv(name);
        if (value == nullptr || value[0] != '/')
            return std::nullopt;
        return std::filesystem::path(value);
    }

    std::optional<std::filesystem::path> home()
    {
        return environment_path("HOME");
    }

    // Reads one entry of user-dirs.dirs, the file xdg-user-dirs keeps: lines such as
    // XDG_VIDEOS_DIR="$HOME/Videos", where only "$HOME/" or an absolute path may start the value.
    std::optional<std::filesystem::path> user_dirs_entry(std::string const& key, std::filesystem::path const& home_dir)
    {
        auto const config = environment_path("XDG_CONFIG_HOME").value_or(home_dir / ".config");
        std::ifstream file(config / "user-dirs.dirs");
        std::string line;
        std::string const prefix = key + "=\"";
        while (std::getline(file, line)) {
            if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"')
                continue;
            std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
            if (value.rfind("$HOME", 0) == 0)
                return home_dir / std::filesystem::path(value.substr(5)).relative_path();
            if (!value.empty() && value[0] == '/')
                return std::filesystem::path(value);
            return std::nullopt;
        }
        return std::nullopt;
    }

}

std::optional<std::filesystem::path> system_known_folder(KnownFolder folder)
{
    auto const home_dir = home();
    if (!home_dir)
        return std::nullopt;
    struct Entry {
        char const* key;
        char const* fallback;
    };
    Entry entry {};
    switch (folder) {
    case KnownFolder::profile:
        return home_dir;
    case KnownFolder::desktop:
        entry = { "XDG_DESKTOP_DIR", "Desktop" };
        break;
    case KnownFolder::documents:
        entry = { "XDG_DOCUMENTS_DIR", "Documents" };
        break;
    case KnownFolder::downloads:
        entry = { "XDG_DOWNLOAD_DIR", "Downloads" };
        break;
    case KnownFolder::pictures:
        entry = { "XDG_PICTURES_DIR", "Pictures" };
        break;
    case KnownFolder::videos:
        entry = { "XDG_VIDEOS_DIR", "Videos" };
        break;
    case KnownFolder::music:
        entry = { "XDG_MUSIC_DIR", "Music" };
        break;
    }
    return user_dirs_entry(entry.key, *home_dir).value_or(*home_dir / entry.fallback);
}

std::optional<std::filesystem::path> system_app_data_folder(std::string_view identifier)
{
    auto data = environment_path("XDG_DATA_HOME");
    if (!data) {
        auto const home_dir = home();
        if (!home_dir)
            return std::nullopt;
        data = *home_dir / ".local" / "share";
    }
    return *data / std::filesystem::path(std::string(identifier));
}

}
