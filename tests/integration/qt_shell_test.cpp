#include "platform/qt/qt_platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace vaxo::testing {
namespace {

    using platform::KnownFolder;
    using platform::qt::QtPlatform;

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
}
