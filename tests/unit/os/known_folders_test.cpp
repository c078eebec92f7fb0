#include "os/known_folders.h"

#include "file_text.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace vaxo::os {

namespace {

    // Points HOME and the XDG variables at a temporary folder for one test and restores them after.
    class ScopedEnvironment {
    public:
        void set(char const* name, std::optional<std::string> value)
        {
            char const* old = std::getenv(name);
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        ~ScopedEnvironment()
        {
            for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
                if (it->second)
                    setenv(it->first.c_str(), it->second->c_str(), 1);
                else
                    unsetenv(it->first.c_str());
            }
        }

    private:
        std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
    };

    class KnownFolders : public ::testing::Test {
    protected:
        void SetUp() override
        {
            std::filesystem::create_directories(m_root / ".config");
            m_env.set("HOME", m_root.string());
            m_env.set("XDG_CONFIG_HOME", std::nullopt);
            m_env.set("XDG_DATA_HOME", std::nullopt);
        }

        testing::TempFolder m_folder { "vaxo-known-" };
        std::filesystem::path const m_root = m_folder.path();
        ScopedEnvironment m_env;
    };

}

TEST_F(KnownFolders, FollowUserDirsAndFallBackToHomeFolders)
{
    testing::write_file(m_root / ".config" / "user-dirs.dirs",
        "# written by xdg-user-dirs-update\n"
        "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n"
        "XDG_MUSIC_DIR=\"/srv/music\"\n"
        "XDG_PICTURES_DIR=\"relative/not/allowed\"\n");
    EXPECT_EQ(system_known_folder(KnownFolder::profile), m_root);
    EXPECT_EQ(system_known_folder(KnownFolder::videos), m_root / "Filme");
    EXPECT_EQ(system_known_folder(KnownFolder::music), std::filesystem::path("/srv/music"));
    EXPECT_EQ(system_known_folder(KnownFolder::pictures), m_root / "Pictures");
    EXPECT_EQ(system_known_folder(KnownFolder::documents), m_root / "Documents");
    EXPECT_EQ(system_known_folder(KnownFolder::desktop), m_root / "Desktop");
    EXPECT_EQ(system_known_folder(KnownFolder::downloads), m_root / "Downloads");
}

TEST_F(KnownFolders, AppDataFolderIsTheDataHomeWithTheIdentifier)
{
    EXPECT_EQ(system_app_data_folder("com.vaxobusiness.desktop"), m_root / ".local/share/com.vaxobusiness.desktop");
    m_env.set("XDG_DATA_HOME", (m_root / "data").string());
    EXPECT_EQ(system_app_data_folder("com.vaxobusiness.desktop"), m_root / "data/com.vaxobusiness.desktop");
}

TEST_F(KnownFolders, NoneWithoutAHome)
{
    m_env.set("HOME", std::nullopt);
    EXPECT_EQ(system_known_folder(KnownFolder::videos), std::nullopt);
    EXPECT_EQ(system_app_data_folder("x"), std::nullopt);
}

}
