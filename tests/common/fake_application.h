#pragma once

#include "fake_calls.h"
#include "platform/application.h"

#include <atomic>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vaxo::testing {

// Dialogs answered by the test, menus and the tray kept as plain records, and the exit code asked
// for. Safe to call from several threads.
class FakeApplication : public platform::Application, public FakeCalls {
public:
    class FakeMenuItem : public platform::CheckMenuItem {
    public:
        FakeMenuItem(std::string id, std::string label_, bool checkable_, bool checked_)
            : m_id(std::move(id))
            , label(std::move(label_))
            , checkable(checkable_)
            , checked(checked_)
        {
        }
        std::string const& id() const override { return m_id; }
        Result<bool> is_checked() const override
        {
            if (fail_check_state)
                return make_error("no check state");
            return checked.load();
        }
        Status set_checked(bool on) override
        {
            checked = on;
            return {};
        }

        std::string m_id;
        std::string label;
        bool checkable;
        std::atomic<bool> checked; // request threads and the UI thread may set it at once
        bool fail_check_state = false;
    };

    class FakeMenu : public platform::Menu {
    public:
        std::vector<std::shared_ptr<platform::MenuItem>> items;
    };

    std::optional<bool> message_dialog(platform::MessageDialog const& dialog) override
    {
        std::unique_lock lock(m_lock);
        dialogs.push_back(dialog);
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !dialog_answers.empty(); });
        auto answer = dialog_answers.front();
        dialog_answers.pop_front();
        return answer;
    }
    Result<std::shared_ptr<platform::MenuItem>> create_menu_item(std::string id, std::string label) override
    {
        if (fail_menu_item == id)
            return make_error("menu item failed");
        return std::shared_ptr<platform::MenuItem>(
            std::make_shared<FakeMenuItem>(std::move(id), std::move(label), false, false));
    }
    Result<std::shared_ptr<platform::CheckMenuItem>> create_check_menu_item(
        std::string id, std::string label, bool checked) override
    {
        if (fail_menu_item == id)
            return make_error("menu item failed");
        return std::shared_ptr<platform::CheckMenuItem>(
            std::make_shared<FakeMenuItem>(std::move(id), std::move(label), true, checked));
    }
    Result<std::shared_ptr<platform::Menu>> create_menu(std::vector<std::shared_ptr<platform::MenuItem>> items) override
    {
        auto menu = std::make_shared<FakeMenu>();
        menu->items = std::move(items);
        return std::shared_ptr<platform::Menu>(menu);
    }
    Status create_tray(platform::TraySettings settings) override
    {
        if (fail_tray)
            return make_error("tray failed");
        tray = std::move(settings);
        return {};
    }
    bool tray_available() override
    {
        std::lock_guard lock(m_lock);
        return tray_host;
    }
    void app_exit(int code) override
    {
        std::lock_guard lock(m_lock);
        exit_code = code;
    }

    // Kept until the test, playing the UI thread, runs them.
    void run_on_ui_thread(std::function<void()> work) override
    {
        std::lock_guard lock(m_lock);
        posted.push_back(std::move(work));
        m_changed.notify_all();
    }
    // Runs what was posted to the UI thread, in order, on the calling thread; how many ran.
    std::size_t run_posted()
    {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard lock(m_lock);
            work.swap(posted);
        }
        for (auto const& item : work)
            item();
        return work.size();
    }

    void answer_dialog(std::optional<bool> answer)
    {
        std::lock_guard lock(m_lock);
        dialog_answers.push_back(answer);
        m_changed.notify_all();
    }

    std::vector<platform::MessageDialog> dialogs;
    std::deque<std::optional<bool>> dialog_answers;
    std::string fail_menu_item;
    bool fail_tray = false;
    std::optional<platform::TraySettings> tray;
    bool tray_host = true; // whether the desktop shows tray entries
    std::optional<int> exit_code;
    std::deque<std::function<void()>> posted;
};

}
