#include "os/known_folders.h"

#include <gtest/gtest.h>

namespace vaxo::os {

TEST(WindowsKnownFolders, NameEveryFolderTheProgramUses)
{
    struct Case {
        KnownFolder folder;
        wchar_t const* last_component;
    };
    Case const cases[] = {
        { KnownFolder::desktop, L"Desktop" },
        { KnownFolder::documents, L"Documents" },
        { KnownFolder::downloads, L"Downloads" },
        { KnownFolder::pictures, L"Pictures" },
        { KnownFolder::videos, L"Videos" },
        { KnownFolder::music, L"Music" },
    };
    auto const profile = system_known_folder(KnownFolder::profile);
    ASSERT_TRUE(profile);
    for (auto const& c : cases) {
        auto const path = system_known_folder(c.folder);
        ASSERT_TRUE(path);
        SCOPED_TRACE(path->string());
        EXPECT_EQ(path->filename().wstring(), c.last_component);
        EXPECT_EQ(path->parent_path(), *profile);
    }
}

TEST(WindowsKnownFolders, AppDataIsTheRoamingFolderWithTheIdentifier)
{
    auto const folder = system_app_data_folder("com.vaxobusiness.desktop");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->filename().wstring(), L"com.vaxobusiness.desktop");
    EXPECT_EQ(folder->parent_path().filename().wstring(), L"Roaming");
}

}
