#pragma once

#include "actions/action.h"
#include "actions/action_threads.h"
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
    actions::PcConsent consent;
    actions::QuestionGate questions;
    std::mutex file_write_lock;
    // File actions run no PowerShell and ask nothing: the threads and turns only complete the context.
    actions::ActionThreads request_threads;
    actions::ConsentQuestion consent_question { request_threads };
    actions::PowerShellSlots powershell { questions, request_threads };
    actions::ActionContext context { platform.windows, platform.application, platform.opener, platform.folders, consent,
        consent_question, questions, file_write_lock, powershell };
};

}
