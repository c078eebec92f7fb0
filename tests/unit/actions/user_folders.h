#pragma once

#include "action_state.h"
#include "actions/action.h"
#include "fake_platform.h"
#include "file_text.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace vaxo::testing {

// A temporary profile folder with the user folders the actions know, handed to a fake platform.
// Everything lives under one temporary folder, with "outside" beside the profile for paths that
// must be refused.
class UserFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file actions compare canonical paths, and the temporary folder may lie behind a link.
        root = std::filesystem::canonical(m_folder.path());
        home = root / "home" / "me";
        outside = root / "outside";
        std::filesystem::create_directories(outside);
        std::pair<KnownFolder, char const*> const known[] = {
            { KnownFolder::desktop, "Desktop" },
            { KnownFolder::documents, "Documents" },
            { KnownFolder::downloads, "Downloads" },
            { KnownFolder::pictures, "Pictures" },
            { KnownFolder::videos, "Videos" },
            { KnownFolder::music, "Music" },
        };
        platform.folders.known[KnownFolder::profile] = home;
        for (auto const& [folder, name] : known) {
            std::filesystem::create_directories(home / name);
            platform.folders.known[folder] = home / name;
        }
        platform.folders.app_data = home / ".local" / "share" / "com.vaxobusiness.desktop";
        std::filesystem::create_directories(*platform.folders.app_data);
    }

    std::filesystem::path documents() const { return home / "Documents"; }
    std::filesystem::path vaxo_folder() const { return home / "Documents" / "Vaxo"; }

    TempFolder m_folder { "vaxo-files-" };
    std::filesystem::path root;
    std::filesystem::path home;
    std::filesystem::path outside;
    FakePlatform platform;
    ActionState action_state;
    actions::ActionContext context = action_state.context(platform.parts());
};

}
