#include "qt/qt_platform.h"
#include "qt_test_support.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>

namespace {

using namespace vaxo;
using namespace vaxo::testing;

using vaxo::platform::qt::QtPlatform;

TEST(QtFolders, KnownFoldersAndTheDataFolderFollowTheUsersFolders)
{
    QtPlatform platform("com.vaxobusiness.test");
    std::filesystem::path const home = std::getenv("HOME");
    std::filesystem::path const data = std::getenv("XDG_DATA_HOME");
    struct Case {
        KnownFolder folder;
        std::filesystem::path expected;
    };
    Case const cases[] = {
        { KnownFolder::profile, home },
        { KnownFolder::desktop, home / "Desktop" },
        { KnownFolder::documents, home / "Documents" },
        { KnownFolder::downloads, home / "Downloads" },
        { KnownFolder::pictures, home / "Pictures" },
        { KnownFolder::videos, home / "Videos" },
        { KnownFolder::music, home / "Music" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.expected.string());
        EXPECT_EQ(platform.known_folder(c.folder), c.expected);
    }
    EXPECT_EQ(platform.app_data_folder(), data / "com.vaxobusiness.test");
}

WebAddress web(std::string const& text)
{
    auto address = WebAddress::make(text);
    if (!address)
        throw std::invalid_argument("no web link: " + text);
    return *std::move(address);
}

// The stand-in opener that the test program puts first on PATH writes what it was given here.
std::string opened_log()
{
    QFile log(QString::fromStdString(std::string(std::getenv("HOME")) + "/opened.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return log.readAll().toStdString();
}

bool was_opened(std::string const& target)
{
    return wait_until([&] { return opened_log().find(target + "\n") != std::string::npos; });
}

TEST(QtShell, AddressesAndPathsGoToTheSystemsOpener)
{
    QtPlatform platform("com.vaxobusiness.test");
    ASSERT_TRUE(platform.open_with_shell(web("https://example.com/a?b=c")).ok());
    EXPECT_TRUE(was_opened("https://example.com/a?b=c"));

    std::filesystem::path const file = std::filesystem::path(std::getenv("HOME")) / "a file.txt";
    std::ofstream(file) << "text";
    ASSERT_TRUE(platform.open_path_with_shell(file).ok());
    std::string const file_url = QUrl::fromLocalFile(QString::fromStdString(file.string())).toEncoded().toStdString();
    EXPECT_TRUE(was_opened(file_url));

    // Without a file manager on the session bus the folder is opened instead.
    ASSERT_TRUE(platform.reveal_in_folder(file).ok());
    std::string const folder_url
        = QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string())).toEncoded().toStdString();
    EXPECT_TRUE(was_opened(folder_url));
}

// Web links whose path or query a strict parser refuses reach the opener encoded, as web
// addresses, and never as a local file.
TEST(QtShell, LinksReachTheOpenerEncoded)
{
    QtPlatform platform("com.vaxobusiness.test");
    struct Case {
        char const* link;
        char const* opened;
    };
    Case const cases[] = {
        { "https://example.com/a b", "https://example.com/a%20b" },
        { "https://example.com/a|b", "https://example.com/a%7Cb" },
        { "https://example.com/{x}", "https://example.com/%7Bx%7D" },
        { "https://example.com/a^b", "https://example.com/a%5Eb" },
        { "https://example.com/\"q\"", "https://example.com/%22q%22" },
        { "https://example.com/%zz", "https://example.com/%25zz" },
        { "http://example.com/?q=a b&r=|", "http://example.com/?q=a%20b&r=%7C" },
        { "https://[::1]:8080/", "https://[::1]:8080/" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.link);
        std::string const before = opened_log();
        auto const opened = platform.open_with_shell(web(c.link));
        ASSERT_TRUE(opened.ok()) << opened.message();
        EXPECT_TRUE(was_opened(c.opened)) << opened_log().substr(before.size());
    }
    EXPECT_EQ(opened_log().find("file:"), std::string::npos);
}

TEST(QtShell, AnOpenerThatCannotStartGivesTheSystemsError)
{
    QtPlatform platform("com.vaxobusiness.test");
    std::filesystem::path const file = std::filesystem::path(std::getenv("HOME")) / "here.txt";
    std::ofstream(file) << "text";
    std::string const path = std::getenv("PATH");
    std::filesystem::path const empty = std::filesystem::path(std::getenv("HOME")) / "empty-bin";
    std::filesystem::create_directories(empty);
    setenv("PATH", empty.c_str(), 1);
    auto const link = platform.open_with_shell(web("https://example.com/"));
    auto const local = platform.open_path_with_shell(file);
    setenv("PATH", path.c_str(), 1);
    for (auto const* opened : { &link, &local }) {
        ASSERT_FALSE(opened->ok());
        EXPECT_EQ(opened->message(), "No such file or directory (os error 2)");
    }
}

// A file manager on the tests' private session bus. It answers on a thread of its own, since the
// adapter waits for its answer on the UI thread.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    std::vector<QStringList> shown() const
    {
        std::lock_guard lock(m_lock);
        return m_shown;
    }

public Q_SLOTS:
    void ShowItems(QStringList const& uris, QString const&)
    {
        std::lock_guard lock(m_lock);
        m_shown.push_back(uris);
    }

private:
    mutable std::mutex m_lock;
    std::vector<QStringList> m_shown;
};

TEST(QtShell, RevealAsksTheFileManagerToSelectTheItem)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no private session bus: " << bus.lastError().message().toStdString();
    QThread thread;
    FakeFileManager manager;
    manager.moveToThread(&thread);
    thread.start();
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.FileManager1"));

    QtPlatform platform("com.vaxobusiness.test");
    std::filesystem::path const file = std::filesystem::path(std::getenv("HOME")) / "clip (2).webm";
    std::ofstream(file) << "video";
    std::string const opened_before = opened_log();
    EXPECT_TRUE(platform.reveal_in_folder(file).ok());
    auto const shown = manager.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
        QStringList { QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded) });
    EXPECT_EQ(opened_log(), opened_before);

    bus.unregisterService("org.freedesktop.FileManager1");
    bus.unregisterObject("/org/freedesktop/FileManager1");
    thread.quit();
    thread.wait();
}

TEST(QtShell, OpeningAMissingPathGivesTheSystemsError)
{
    QtPlatform platform("com.vaxobusiness.test");
    std::filesystem::path const missing = std::filesystem::path(std::getenv("HOME")) / "no such file.txt";
    auto const opened = platform.open_path_with_shell(missing);
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.message().find("(os error 2)"), std::string::npos) << opened.message();
    auto const revealed = platform.reveal_in_folder(missing);
    ASSERT_FALSE(revealed.ok());
    EXPECT_NE(revealed.message().find("(os error 2)"), std::string::npos) << revealed.message();
}

}

#include "qt_shell_test.moc"
