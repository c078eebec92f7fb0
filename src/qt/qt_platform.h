#pragma once

#include "context/permissions.h"
#include "platform/platform.h"
#include "qt/command_channel.h"

#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QSystemTrayIcon;
class QWebEngineProfile;

namespace vaxo::platform::qt {

class MessageDialogs;
class UiThread;
class WebWindow;

// The port's four parts on Qt Widgets and Qt WebEngine, in one object. Make it on the UI thread once the QApplication
// exists, and destroy it there before the QApplication goes. Every operation may be called from any thread: it runs at
// once on the UI thread, or is carried there while the caller waits. Once the event loop has ended, operations from
// other threads fail (dialogs give none) instead of waiting.
class QtPlatform : public Windows, public Application, public Opener, public Folders {
public:
    explicit QtPlatform(std::string app_identifier);
    ~QtPlatform() override;

    Platform parts() { return { *this, *this, *this, *this }; }

    // The one handler of window moves and close requests; called on the UI thread.
    void set_window_event_handler(WindowEventHandler handler);

    // Who answers the pages' command calls, and which services put their scripts into every page.
    // Call before the first window; until then every call is refused and no service script runs.
    void set_command_channel(std::shared_ptr<context::PermissionAuthority const> authority, PageServices services);

    Status create_webview_window(WindowSettings settings) override;
    bool has_window(std::string_view label) override;
    Status window_show(std::string_view label) override;
    Status window_hide(std::string_view label) override;
    Status window_focus(std::string_view label) override;
    Status window_unminimize(std::string_view label) override;
    Result<bool> window_is_visible(std::string_view label) override;
    Result<PhysicalSize> window_outer_size(std::string_view label) override;
    Status window_set_size(std::string_view label, PhysicalSize size) override;
    Status window_set_position(std::string_view label, PhysicalPosition position) override;
    Status window_start_dragging(std::string_view label) override;
    Status window_set_content_protected(std::string_view label, bool on) override;
    Result<std::optional<Monitor>> current_monitor(std::string_view label) override;
    Result<std::optional<Monitor>> primary_monitor() override;
    Result<Url> webview_url(std::string_view label) override;
    Status eval_in_webview(std::string_view label, std::string script) override;

    std::optional<bool> message_dialog(MessageDialog const& dialog) override;
    Result<std::shared_ptr<MenuItem>> create_menu_item(std::string id, std::string label) override;
    Result<std::shared_ptr<CheckMenuItem>> create_check_menu_item(
        std::string id, std::string label, bool checked) override;
    Result<std::shared_ptr<Menu>> create_menu(std::vector<std::shared_ptr<MenuItem>> items) override;
    Status create_tray(TraySettings settings) override;
    bool tray_available() override;
    void app_exit(int code) override;
    void run_on_ui_thread(std::function<void()> work) override;

    Status open_with_shell(WebAddress const& address) override;
    Status open_path_with_shell(std::filesystem::path const& path) override;
    Status reveal_in_folder(std::filesystem::path const& path) override;

    std::optional<std::filesystem::path> known_folder(KnownFolder folder) override;
    std::optional<std::filesystem::path> app_data_folder() override;

private:
    struct TrayEntry {
        std::unique_ptr<QSystemTrayIcon> icon;
        std::shared_ptr<Menu> menu;
    };

    // Runs `operation` on the UI thread with the window labelled `label`.
    template<typename R, typename F> R with_window(std::string_view label, F operation);
    template<typename F> auto on_ui(F work) -> decltype(work());
    WebWindow* find_window(std::string const& label);

    std::string m_identifier;
    std::unique_ptr<UiThread> m_ui;
    std::unique_ptr<MessageDialogs> m_dialogs;
    WindowEventHandler m_window_events;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::shared_ptr<context::PermissionAuthority const> m_command_authority;
    PageServices m_page_services;
    std::map<std::string, QPointer<WebWindow>, std::less<>> m_windows;
    std::vector<TrayEntry> m_trays;
};

}
