#include "os/known_folders.h"
#include "qt/qt_platform.h"

namespace vaxo::platform::qt {

// The operating system's own names for the user's folders serve here as they do everywhere.
std::optional<std::filesystem::path> QtPlatform::known_folder(KnownFolder folder)
{
    return os::system_known_folder(folder);
}

std::optional<std::filesystem::path> QtPlatform::app_data_folder()
{
    return os::system_app_data_folder(m_identifier);
}

}
