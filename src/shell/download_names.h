#pragma once

#include <filesystem>
#include <mutex>
#include <set>

namespace vaxo::shell {

// Names handed to the orb's downloads that have not finished yet. The engine writes a download
// under a temporary name until it completes, so the folder alone cannot tell that a name is spoken
// for: without this, two downloads started together would get the same name and one would be lost.
class DownloadNames {
public:
    bool contains(std::filesystem::path const& path)
    {
        std::lock_guard lock(m_lock);
        return m_names.count(path) > 0;
    }
    void add(std::filesystem::path const& path)
    {
        std::lock_guard lock(m_lock);
        m_names.insert(path);
    }
    void remove(std::filesystem::path const& path)
    {
        std::lock_guard lock(m_lock);
        m_names.erase(path);
    }

private:
    std::mutex m_lock;
    std::set<std::filesystem::path> m_names;
};

}
