#pragma once

#include "platform/platform.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace vaxo::testing {

// A platform that keeps windows as plain records and remembers every call, so the program's logic
// can be tested without a display. Safe to call from several threads.
class FakePlatform : public platform::Platform {
public:
    struct Window {
        platform::WindowSettings settings;
        bool visible = true;
        bool focused = false;
        bool minimized = false;
        bool content_protected = false;
        int drags = 0;
        platform::PhysicalSize size;
        platform::PhysicalPosition position;
        std::optional<platform::Url> url;
        std::vector<std::string> scripts;
    };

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

    // Windows.
    Status create_webview_window(platform::WindowSettings settings) override
    {
        std::lock_guard lock(m_lock);
        if (fail_create.count(settings.label))
            return make_error("window creation failed");
        Window window;
        window.visible = settings.visible;
        window.focused = settings.focused;
        window.size = { static_cast<std::int32_t>(settings.width), static_cast<std::int32_t>(settings.height) };
        window.settings = std::move(settings);
        std::string const label = window.settings.label;
        created.push_back(label);
        windows[label] = std::move(window);
        return {};
    }
    bool has_window(std::string_view label) override
    {
        std::lock_guard lock(m_lock);
        return windows.count(std::string(label)) > 0;
    }
    Status window_show(std::string_view label) override
    {
        return with_window(label, [](Window& w) { w.visible = true; });
    }
    Status window_hide(std::string_view label) override
    {
        return with_window(label, [](Window& w) { w.visible = false; });
    }
    Status window_focus(std::string_view label) override
    {
        return with_window(label, [](Window& w) { w.focused = true; });
    }
    Status window_unminimize(std::string_view label) override
    {
        return with_window(label, [](Window& w) { w.minimized = false; });
    }
    Result<bool> window_is_visible(std::string_view label) override
    {
        std::lock_guard lock(m_lock);
        auto it = windows.find(std::string(label));
        if (it == windows.end())
            return make_error("no such window");
        return it->second.visible;
    }
    Result<platform::PhysicalSize> window_outer_size(std::string_view label) override
    {
        std::lock_guard lock(m_lock);
        auto it = windows.find(std::string(label));
        if (it == windows.end() || fail_outer_size)
            return make_error("no outer size");
        return it->second.size;
    }
    Status window_set_size(std::string_view label, platform::PhysicalSize size) override
    {
        return with_window(label, [size](Window& w) { w.size = size; });
    }
    Status window_set_position(std::string_view label, platform::PhysicalPosition position) override
    {
        return with_window(label, [position](Window& w) { w.position = position; });
    }
    Status window_start_dragging(std::string_view label) override
    {
        return with_window(label, [](Window& w) { ++w.drags; });
    }
    Status window_set_content_protected(std::string_view label, bool on) override
    {
        return with_window(label, [on](Window& w) { w.content_protected = on; });
    }
    Result<std::optional<platform::Monitor>> current_monitor(std::string_view) override
    {
        std::lock_guard lock(m_lock);
        return current;
    }
    Result<std::optional<platform::Monitor>> primary_monitor() override
    {
        std::lock_guard lock(m_lock);
        return primary;
    }
    Result<platform::Url> webview_url(std::string_view label) override
    {
        std::lock_guard lock(m_lock);
        auto it = windows.find(std::string(label));
        if (it == windows.end() || !it->second.url)
            return make_error("no address");
        return *it->second.url;
    }
    Status eval_in_webview(std::string_view label, std::string script) override
    {
        Status status = with_window(label, [&script](Window& w) { w.scripts.push_back(script); });
        m_changed.notify_all();
        return status;
    }

    // Application.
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

    // Shell.
    Status open_with_shell(WebAddress const& address) override { return record(opened, address.text()); }
    Status open_path_with_shell(std::filesystem::path const& path) override
    {
        return record(opened_paths, path.string());
    }
    Status reveal_in_folder(std::filesystem::path const& path) override { return record(revealed, path.string()); }

    // Folders.
    std::optional<std::filesystem::path> known_folder(platform::KnownFolder folder) override
    {
        std::lock_guard lock(m_lock);
        auto it = folders.find(folder);
        if (it == folders.end())
            return std::nullopt;
        return it->second;
    }
    std::optional<std::filesystem::path> app_data_folder() override
    {
        std::lock_guard lock(m_lock);
        return app_data;
    }

    // Test helpers.
    void answer_dialog(std::optional<bool> answer)
    {
        std::lock_guard lock(m_lock);
        dialog_answers.push_back(answer);
        m_changed.notify_all();
    }
    // Waits until `predicate` holds under the fake's lock (for calls made by other threads). A call
    // that never comes fails the test by an exception after WAIT_LIMIT instead of hanging it.
    static constexpr std::chrono::seconds WAIT_LIMIT { 60 };
    template<typename Predicate> void wait_until(Predicate predicate)
    {
        std::unique_lock lock(m_lock);
        if (!m_changed.wait_for(lock, WAIT_LIMIT, [&] { return predicate(); }))
            throw std::runtime_error("the awaited platform call never came");
    }
    Window& window(std::string const& label) { return windows.at(label); }
    std::mutex& lock() { return m_lock; }

    std::map<std::string, Window> windows;
    std::vector<std::string> created;
    std::set<std::string> fail_create;
    bool fail_outer_size = false;
    // The label of every window call that found no such window, which the real platform refuses too.
    std::vector<std::string> missing_window_calls;
    std::optional<platform::Monitor> current;
    std::optional<platform::Monitor> primary;
    std::vector<platform::MessageDialog> dialogs;
    std::deque<std::optional<bool>> dialog_answers;
    std::string fail_menu_item;
    bool fail_tray = false;
    std::optional<platform::TraySettings> tray;
    bool tray_host = true; // whether the desktop shows tray entries
    std::optional<int> exit_code;
    std::vector<std::string> opened;
    std::vector<std::string> opened_paths;
    std::vector<std::string> revealed;
    bool fail_shell = false;
    // What the shell was asked to open or reveal while fail_shell held.
    std::vector<std::string> refused_shell_calls;
    std::map<platform::KnownFolder, std::filesystem::path> folders;
    std::optional<std::filesystem::path> app_data;

private:
    template<typename F> Status with_window(std::string_view label, F f)
    {
        std::lock_guard lock(m_lock);
        auto it = windows.find(std::string(label));
        if (it == windows.end()) {
            missing_window_calls.emplace_back(label);
            return make_error("no such window");
        }
        f(it->second);
        return {};
    }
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

    std::mutex m_lock;
    std::condition_variable m_changed;
};

}
