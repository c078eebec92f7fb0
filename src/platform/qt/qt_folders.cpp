#include "platform/qt/qt_conversions.h"
#include "platform/qt/qt_platform.h"

#include <QDir>
#include <QStandardPaths>

namespace vaxo::platform::qt {

namespace {

    std::optional<std::filesystem::path> writable(QStandardPaths::StandardLocation location)
    {
        QString const folder = QStandardPaths::writableLocation(location);
        if (folder.isEmpty())
            return std::nullopt;
        return to_path(folder);
    }

    QStandardPaths::StandardLocation location_of(KnownFolder folder)
    {
        switch (folder) {
        case KnownFolder::profile:
            return QStandardPaths::HomeLocation;
        case KnownFolder::desktop:
            return QStandardPaths::DesktopLocation;
        case KnownFolder::documents:
            return QStandardPaths::DocumentsLocation;
        case KnownFolder::downloads:
            return QStandardPaths::DownloadLocation;
        case KnownFolder::pictures:
            return QStandardPaths::PicturesLocation;
        case KnownFolder::videos:
            return QStandardPaths::MoviesLocation;
        case KnownFolder::music:
            return QStandardPaths::MusicLocation;
        }
        return QStandardPaths::HomeLocation;
    }

}

std::optional<std::filesystem::path> QtPlatform::known_folder(KnownFolder folder)
{
    return writable(location_of(folder));
}

std::optional<std::filesystem::path> QtPlatform::app_data_folder()
{
    // The roaming folder on Windows; the per-user data folder ($XDG_DATA_HOME) elsewhere. Qt's
    // application locations would add organisation and program names, so the generic ones are used.
#ifdef _WIN32
    QString const root = qEnvironmentVariable("APPDATA");
    if (root.isEmpty())
        return std::nullopt;
#else
    QString const root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (root.isEmpty())
        return std::nullopt;
#endif
    return to_path(QDir(root).filePath(to_qstring(m_identifier)));
}

}
