#pragma once

#include "context/app_context.h"
#include "fake_platform.h"
#include "file_text.h"
#include "shell/app_state.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace vaxo::testing {

inline platform::Url make_url(
    std::string scheme, std::string host, std::optional<std::uint16_t> port, std::string path, std::string query = {})
{
    std::string text = scheme + ":";
    if (scheme != "about")
        text += "//" + host + (port ? ":" + std::to_string(*port) : "");
    text += path + (query.empty() ? "" : "?" + query);
    return platform::Url { std::move(scheme), std::move(host), port, std::move(path), std::move(query), {},
        std::move(text) };
}

inline platform::Url frontend()
{
    return make_url("https", "vaxo.test", std::nullopt, "/");
}
inline platform::Url app_page()
{
    return make_url("https", "vaxo.test", std::nullopt, "/app.html", "orb=desktop");
}

inline platform::Monitor monitor(
    std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, double scale = 1.0)
{
    platform::Rect const rect { x, y, width, height };
    return platform::Monitor { rect, rect, scale };
}

// A fresh application state on a fake platform, with a temporary application-data folder that is
// removed afterwards.
class ShellTest : public ::testing::Test {
protected:
    ShellTest()
    {
        context.config.frontend_url = frontend();
        platform.folders.app_data = folder / "com.vaxobusiness.desktop";
        platform.windows.current = monitor(0, 0, 1920, 1080);
    }
    ~ShellTest() override
    {
        // "pc" requests run on threads of their own that reach the fake platform.
        state.action_threads.wait_until_idle();
    }

    // Adds an orb window showing `address`, as the set-up step would have left it.
    void add_orb(platform::Url address = app_page())
    {
        platform::WindowSettings settings;
        settings.label = "orb";
        settings.width = 40;
        settings.height = 40;
        settings.focused = false;
        (void)platform.windows.create_webview_window(settings);
        platform.windows.window("orb").url = std::move(address);
        platform.windows.created.clear();
    }
    shell::OrbPosition saved_position()
    {
        std::lock_guard lock(state.orb_position_lock);
        return state.orb_position;
    }

    TempFolder temp_folder { "vaxo-shell-" };
    std::filesystem::path const folder = temp_folder.path();
    FakePlatform platform;
    context::ApplicationContext context;
    shell::AppState state { platform.parts(), context };
};

}
