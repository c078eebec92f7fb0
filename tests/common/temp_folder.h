#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace vaxo::testing {

// A folder of the test's own under the system's temporary folder, removed with all it holds when
// the object goes. Its name is the prefix and six random letters and digits: tests run side by
// side in many processes, and making a folder fails where the name is taken, so a name is only
// used by the one that made it. Only the owner may enter it, as with mkdtemp, since tests keep
// a HOME and keys in it.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix)
    {
        constexpr std::string_view LETTERS = "abcdefghijklmnopqrstuvwxyz0123456789";
        constexpr int ATTEMPTS = 100;
        std::random_device seed;
        std::mt19937 random(seed());
        std::uniform_int_distribution<std::size_t> pick(0, LETTERS.size() - 1);
        auto const parent = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
            std::string name(prefix);
            for (int i = 0; i < 6; ++i)
                name += LETTERS[pick(random)];
            std::error_code error;
            if (std::filesystem::create_directory(parent / name, error)) {
                m_path = parent / name;
                std::filesystem::permissions(m_path, std::filesystem::perms::owner_all);
                return;
            }
            // An existing folder gives no error, an existing file gives this one.
            if (error && error != std::errc::file_exists)
                throw std::filesystem::filesystem_error("cannot make a temporary folder", parent / name, error);
        }
        throw std::runtime_error("no free temporary folder name for " + std::string(prefix));
    }

    ~TempFolder()
    {
        if (m_keep)
            return;
        // A process of the test may still hold a file in it (on Windows that blocks removal);
        // what is left there harms no later test, which takes a fresh name.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    std::filesystem::path const& path() const { return m_path; }

    // Leaves the folder in place when the object goes, to look at what a failed test left behind.
    void keep() { m_keep = true; }

private:
    std::filesystem::path m_path;
    bool m_keep = false;
};

}
