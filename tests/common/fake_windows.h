#pragma once

#include "fake_calls.h"
#include "platform/web_windows.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vaxo::testing {

// Windows kept as plain records; every call is remembered. Safe to call from several threads.
class FakeWindows : public platform::Windows, public FakeCalls {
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
        by_label[label] = std::move(window);
        return {};
    }
    bool has_window(std::string_view label) override
    {
        std::lock_guard lock(m_lock);
        return by_label.count(std::string(label)) > 0;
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
        auto it = by_label.find(std::string(label));
        if (it == by_label.end())
            return make_error("no such window");
        return it->second.visible;
    }
    Result<platform::PhysicalSize> window_outer_size(std::string_view label) override
    {
        std::lock_guard lock(m_lock);
        auto it = by_label.find(std::string(label));
        if (it == by_label.end() || fail_outer_size)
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
        auto it = by_label.find(std::string(label));
        if (it == by_label.end() || !it->second.url)
            return make_error("no address");
        return *it->second.url;
    }
    Status eval_in_webview(std::string_view label, std::string script) override
    {
        Status status = with_window(label, [&script](Window& w) { w.scripts.push_back(script); });
        m_changed.notify_all();
        return status;
    }

    Window& window(std::string const& label) { return by_label.at(label); }

    std::map<std::string, Window> by_label;
    std::vector<std::string> created;
    std::set<std::string> fail_create;
    bool fail_outer_size = false;
    // The label of every window call that found no such window, which the real platform refuses too.
    std::vector<std::string> missing_window_calls;
    std::optional<platform::Monitor> current;
    std::optional<platform::Monitor> primary;

private:
    template<typename F> Status with_window(std::string_view label, F f)
    {
        std::lock_guard lock(m_lock);
        auto it = by_label.find(std::string(label));
        if (it == by_label.end()) {
            missing_window_calls.emplace_back(label);
            return make_error("no such window");
        }
        f(it->second);
        return {};
    }
};

}
