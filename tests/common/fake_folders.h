#pragma once

#include "fake_calls.h"
#include "platform/folders.h"

#include <filesystem>
#include <map>
#include <optional>

namespace vaxo::testing {

// Folders the test names, usually temporary ones; the others are unknown.
class FakeFolders : public platform::Folders, public FakeCalls {
public:
    std::optional<std::filesystem::path> known_folder(KnownFolder folder) override
    {
        std::lock_guard lock(m_lock);
        auto it = known.find(folder);
        if (it == known.end())
            return std::nullopt;
        return it->second;
    }
    std::optional<std::filesystem::path> app_data_folder() override
    {
        std::lock_guard lock(m_lock);
        return app_data;
    }

    std::map<KnownFolder, std::filesystem::path> known;
    std::optional<std::filesystem::path> app_data;
};

}
