#pragma once

#include "fake_calls.h"
#include "platform/opener.h"

#include <string>
#include <vector>

namespace vaxo::testing {

// Remembers what it was asked to open or reveal, or refuses all of it. Safe to call from several
// threads.
class FakeOpener : public platform::Opener, public FakeCalls {
public:
    Status open_with_shell(WebAddress const& address) override { return record(opened, address.text()); }
    Status open_path_with_shell(std::filesystem::path const& path) override
    {
        return record(opened_paths, path.string());
    }
    Status reveal_in_folder(std::filesystem::path const& path) override { return record(revealed, path.string()); }

    std::vector<std::string> opened;
    std::vector<std::string> opened_paths;
    std::vector<std::string> revealed;
    bool fail_shell = false;
    // What the shell was asked to open or reveal while fail_shell held.
    std::vector<std::string> refused_shell_calls;

private:
    Status record(std::vector<std::string>& list, std::string value)
    {
        std::lock_guard lock(m_lock);
        if (fail_shell) {
            refused_shell_calls.push_back(std::move(value));
            return make_error("shell failed");
        }
        list.push_back(std::move(value));
        m_changed.notify_all();
        return {};
    }
};

}
