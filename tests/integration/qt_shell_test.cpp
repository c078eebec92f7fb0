#include "platform/qt/qt_platform.h"
#include "qt_test_support.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace vaxo;
using namespace vaxo::testing;

using platform::KnownFolder;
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
    ASSERT_TRUE(platform.open_with_shell("https://example.com/a?b=c").ok());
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
