#pragma once

#include "actions/action.h"
#include "fake_platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace vaxo::testing {

// A temporary profile folder with the user folders the actions know, handed to a fake platform.
// Everything lives under one temporary folder, with "outside" beside the profile for paths that
// must be refused.
class UserFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device seed;
        auto const base = std::filesystem::temp_directory_path()
            / ("vaxo-files-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(base);
        root = std::filesystem::canonical(base);
        home = root / "home" / "me";
        outside = root / "outside";
        std::filesystem::create_directories(outside);
        using platform::KnownFolder;
        std::pair<KnownFolder, char const*> const known[] = {
            { KnownFolder::desktop, "Desktop" },
            { KnownFolder::documents, "Documents" },
            { KnownFolder::downloads, "Downloads" },
            { KnownFolder::pictures, "Pictures" },
            { KnownFolder::videos, "Videos" },
            { KnownFolder::music, "Music" },
        };
        platform.folders[KnownFolder::profile] = home;
        for (auto const& [folder, name] : known) {
            std::filesystem::create_directories(home / name);
            platform.folders[folder] = home / name;
        }
        platform.app_data = home / ".local" / "share" / "com.vaxobusiness.desktop";
        std::filesystem::create_directories(*platform.app_data);
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(root, ignored);
    }

    std::filesystem::path documents() const { return home / "Documents"; }
    std::filesystem::path vaxo_folder() const { return home / "Documents" / "Vaxo"; }

    static void write(std::filesystem::path const& path, std::string const& bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    static std::string read(std::filesystem::path const& path)
    {
        std::string bytes;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr)
            return bytes;
        char chunk[65536];
        for (std::size_t got = 0; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            bytes.append(chunk, got);
        std::fclose(file);
        return bytes;
    }

    std::filesystem::path root;
    std::filesystem::path home;
    std::filesystem::path outside;
    FakePlatform platform;
    actions::PcConsent consent;
    actions::QuestionGate questions;
    std::mutex file_write_lock;
    actions::ActionContext context { platform, consent, questions, file_write_lock };
};

}
