#include "qt/web_profile.h"

#include "qt/qt_conversions.h"
#include "qt/web_page.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>

namespace vaxo::platform::qt {

namespace {

    char const* const CHROMIUM_FLAGS = "QTWEBENGINE_CHROMIUM_FLAGS";
    // The folder inside the identifier's folders that holds the web view's own data.
    QString const WEBVIEW_FOLDER = QStringLiteral("WebView");

    void add_chromium_flags(std::string const& browser_args)
    {
        if (browser_args.empty())
            return;
        QByteArray flags = qgetenv(CHROMIUM_FLAGS);
        if (!flags.isEmpty())
            flags.append(' ');
        flags.append(to_qbytes(browser_args));
        qputenv(CHROMIUM_FLAGS, flags);
    }

    QString identifier_folder(QStandardPaths::StandardLocation base, QString const& identifier)
    {
        QString const root = QStandardPaths::writableLocation(base);
        if (root.isEmpty())
            return {};
        return QDir(root).filePath(identifier + QLatin1Char('/') + WEBVIEW_FOLDER);
    }

    DownloadFinished finished_report(QWebEngineDownloadRequest const& download)
    {
        DownloadFinished report;
        report.url = to_std(download.url().toString(QUrl::FullyEncoded));
        report.success = download.state() == QWebEngineDownloadRequest::DownloadCompleted;
        if (!download.downloadFileName().isEmpty())
            report.path = to_path(QDir(download.downloadDirectory()).filePath(download.downloadFileName()));
        return report;
    }

}

std::unique_ptr<QWebEngineProfile> make_profile(std::string const& identifier, std::string const& browser_args)
{
    add_chromium_flags(browser_args);
    QString const name = to_qstring(identifier);
    auto profile = std::make_unique<QWebEngineProfile>(name);
    QString const storage = identifier_folder(QStandardPaths::GenericDataLocation, name);
    if (!storage.isEmpty())
        profile->setPersistentStoragePath(storage);
    QString const cache = identifier_folder(QStandardPaths::GenericCacheLocation, name);
    if (!cache.isEmpty())
        profile->setCachePath(cache);
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    QObject::connect(profile.get(), &QWebEngineProfile::downloadRequested, profile.get(), &route_download);
    return profile;
}

void route_download(QWebEngineDownloadRequest* download)
{
    auto* page = qobject_cast<WebPage*>(download->page());
    if (!page || !page->hooks().download_requested) {
        download->accept();
        return;
    }
    DownloadRequested request;
    request.url = to_std(download->url().toString(QUrl::FullyEncoded));
    request.destination = to_path(QDir(download->downloadDirectory()).filePath(download->downloadFileName()));
    if (!page->hooks().download_requested(request)) {
        download->cancel();
        return;
    }
    if (request.destination.has_filename()) {
        download->setDownloadDirectory(from_path(request.destination.parent_path()));
        download->setDownloadFileName(from_path(request.destination.filename()));
    }
    // A finished download is reported only while its window is still there.
    QPointer<WebPage> const owner(page);
    auto const finished = page->hooks().download_finished;
    QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, download, [download, owner, finished] {
        if (download->isFinished() && owner && finished)
            finished(finished_report(*download));
    });
    download->accept();
}

}
