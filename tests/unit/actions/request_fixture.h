#pragma once

#include "action_state.h"
#include "actions/action.h"
#include "actions/action_worker.h"
#include "fake_platform.h"
#include "file_text.h"
#include "os/fs.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vaxo::actions {

// A fake orb, a consent whose file lies in a temporary folder, and a tray item: what a "pc" request
// reaches. Waits for every request thread before letting them go.
class RequestFixture : public ::testing::Test, protected testing::ActionState {
protected:
    explicit RequestFixture(std::size_t powershell_limit = powershell_process_limit())
        : ActionState(powershell_limit)
    {
        fake.folders.app_data = folder.path() / "app-data";
        consent_file = *fake.folders.app_data / "pc-allowed.txt";
        consent.set_store_file([this](bool on) { store_consent_file(on); });
        platform::WindowSettings orb;
        orb.label = "orb";
        (void)fake.windows.create_webview_window(orb);
        item = std::make_shared<testing::FakeApplication::FakeMenuItem>("pc", "Let Vaxo use this PC", true, false);
        consent.set_item(item);
    }

    ~RequestFixture() override
    {
        // A test that failed half-way may leave threads waiting for a dialog: end them the way an
        // ended event loop would, so no thread outlives the fake.
        for (int i = 0; i < 64; ++i)
            fake.application.answer_dialog(std::nullopt);
        threads.wait_until_idle();
    }

    ActionContext context() { return ActionState::context(fake.parts()); }

    void send(std::string_view argument) { on_pc_command(threads, context(), argument); }

    void wait_for_replies(std::size_t count)
    {
        fake.windows.wait_until([&] { return fake.windows.window("orb").scripts.size() >= count; });
    }

    void wait_for_dialogs(std::size_t count)
    {
        fake.application.wait_until([&] { return fake.application.dialogs.size() >= count; });
    }

    // Polls, with a generous bound, for what other threads bring about without a platform call.
    static bool eventually(std::function<bool()> const& condition)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return condition();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::vector<std::string> replies()
    {
        std::lock_guard lock(fake.windows.lock());
        return fake.windows.window("orb").scripts;
    }

    std::size_t dialog_count()
    {
        std::lock_guard lock(fake.application.lock());
        return fake.application.dialogs.size();
    }

    // Stands in for the shell's writer, which owns the file (the actions only get it handed in): the
    // file replaced whole in the application-data folder, made when missing, and nothing written when
    // there is none or it cannot be made.
    void store_consent_file(bool on)
    {
        auto const& app_data = fake.folders.app_data;
        if (!app_data || !os::create_folder_all(*app_data))
            return;
        (void)os::replace_file(*app_data / "pc-allowed.txt", on ? "yes" : "no");
    }

    // No file is not the same as an empty one.
    std::optional<std::string> consent_file_content()
    {
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(consent_file, ignored))
            return std::nullopt;
        return testing::read_file(consent_file);
    }

    static std::string reply(std::string_view id_literal, std::string_view result)
    {
        return "window.__pcDone&&window.__pcDone(" + std::string(id_literal) + "," + std::string(result) + ")";
    }

    // The request threads reach the fake and the consent file: both outlive them.
    testing::TempFolder folder { "vaxo-actions-" };
    testing::FakePlatform fake;
    std::shared_ptr<testing::FakeApplication::FakeMenuItem> item;
    std::filesystem::path consent_file;
};

}
