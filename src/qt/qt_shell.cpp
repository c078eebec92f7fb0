#include "os/fs.h"
#include "os/shell_open.h"
#include "qt/qt_conversions.h"
#include "qt/qt_platform_calls.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#ifdef _WIN32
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

    constexpr std::string_view NOT_A_WEB_ADDRESS = "that isn't a web address that can be opened";

    // A web link as the system's opener takes it: read leniently, as a browser's address bar would
    // (a space, "|", "{", "^", a quotation mark or a stray "%" after the host are encoded), and
    // handed on fully encoded. A link that Qt cannot read is not opened, and never taken for a path.
    std::optional<QString> encoded_address(WebAddress const& address)
    {
        QUrl const url(to_qstring(address.text()), QUrl::TolerantMode);
        if (!url.isValid() || url.host().isEmpty())
            return std::nullopt;
        return url.toString(QUrl::FullyEncoded);
    }

    // A local file or folder as the system's opener takes it: the native path on Windows, a file
    // address elsewhere.
    QString local_target(QString const& native)
    {
#ifdef _WIN32
        return QDir::toNativeSeparators(native);
#else
        return QString::fromUtf8(QUrl::fromLocalFile(native).toEncoded());
#endif
    }

    Status open_target(QString const& target)
    {
        return os::open_with_default_program(to_std(target));
    }

    Status check_exists(std::filesystem::path const& path)
    {
        std::error_code error;
        auto const status = std::filesystem::status(path, error);
        if (error)
            return make_error(os::os_error_text(error));
        if (!std::filesystem::exists(status))
            return make_error(os::os_error_text(std::make_error_code(std::errc::no_such_file_or_directory)));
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

Status QtPlatform::open_with_shell(WebAddress const& web)
{
    auto const address = encoded_address(web);
    if (!address)
        return make_error(NOT_A_WEB_ADDRESS);
    return on_ui([address = *address]() -> Status { return open_target(address); });
}

Status QtPlatform::open_path_with_shell(std::filesystem::path const& path)
{
    if (auto exists = check_exists(path); !exists)
        return exists;
    return on_ui([path]() -> Status { return open_target(local_target(from_path(path))); });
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
        return open_target(local_target(QFileInfo(native).absolutePath()));
    });
}

}
