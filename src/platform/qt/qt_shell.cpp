#include "os/fs.h"
#include "platform/qt/qt_conversions.h"
#include "platform/qt/qt_platform_calls.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#ifdef _WIN32
#include <QDir>
#include <QProcess>
#else
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#endif

#include <filesystem>
#include <system_error>

namespace vaxo::platform::qt {

namespace {

    // How long the file manager may take to answer before the folder is opened instead.
    constexpr int FILE_MANAGER_TIMEOUT_MS = 3000;

    // A target with a scheme of more than one letter is an address; anything else (a drive letter
    // included) is a path.
    QUrl target_url(std::string const& target)
    {
        QUrl const url(to_qstring(target), QUrl::StrictMode);
        if (url.isValid() && url.scheme().size() > 1)
            return url;
        return QUrl::fromLocalFile(from_path(std::filesystem::path(target)));
    }

    Status open_url(QUrl const& url, std::string const& shown)
    {
        if (!QDesktopServices::openUrl(url))
            return make_error("couldn't open " + shown);
        return {};
    }

    Status check_exists(std::filesystem::path const& path)
    {
        std::error_code error;
        auto const status = std::filesystem::status(path, error);
        if (error)
            return make_error(os_error_text(error));
        if (!std::filesystem::exists(status))
            return make_error(os_error_text(std::make_error_code(std::errc::no_such_file_or_directory)));
        return {};
    }

#ifndef _WIN32
    // The freedesktop file manager interface selects the item in its folder.
    bool show_in_file_manager(QUrl const& item)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface())
            return false;
        QString const service = QStringLiteral("org.freedesktop.FileManager1");
        bool const running = bus.interface()->isServiceRegistered(service).value();
        bool const startable = bus.interface()->activatableServiceNames().value().contains(service);
        if (!running && !startable)
            return false;
        QDBusMessage message = QDBusMessage::createMethodCall(
            service, QStringLiteral("/org/freedesktop/FileManager1"), service, QStringLiteral("ShowItems"));
        message << QStringList { item.toString(QUrl::FullyEncoded) } << QString();
        QDBusMessage const reply = bus.call(message, QDBus::Block, FILE_MANAGER_TIMEOUT_MS);
        return reply.type() == QDBusMessage::ReplyMessage;
    }
#endif

}

Status QtPlatform::open_with_shell(std::string const& target)
{
    return on_ui([target]() -> Status { return open_url(target_url(target), target); });
}

Status QtPlatform::open_path_with_shell(std::filesystem::path const& path)
{
    if (auto exists = check_exists(path); !exists)
        return exists;
    return on_ui(
        [path]() -> Status { return open_url(QUrl::fromLocalFile(from_path(path)), to_std(from_path(path))); });
}

Status QtPlatform::reveal_in_folder(std::filesystem::path const& path)
{
    if (auto exists = check_exists(path); !exists)
        return exists;
    return on_ui([path]() -> Status {
        QString const native = from_path(path);
#ifdef _WIN32
        if (QProcess::startDetached(
                QStringLiteral("explorer.exe"), { QStringLiteral("/select,") + QDir::toNativeSeparators(native) }))
            return {};
#else
        if (show_in_file_manager(QUrl::fromLocalFile(native)))
            return {};
#endif
        QString const folder = QFileInfo(native).absolutePath();
        return open_url(QUrl::fromLocalFile(folder), to_std(folder));
    });
}

}
