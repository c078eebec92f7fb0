#include "qt/qt_platform.h"

#include "qt/message_dialogs.h"
#include "qt/permission_replies.h"
#include "qt/qt_conversions.h"
#include "qt/qt_platform_calls.h"
#include "qt/tray.h"
#include "qt/web_page.h"
#include "qt/web_profile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#ifndef WDA_EXCLUDEFROMCAPTURE
#define WDA_EXCLUDEFROMCAPTURE 0x00000011
#endif
#endif

namespace vaxo::platform::qt {

QtPlatform::QtPlatform(std::string app_identifier)
    : m_identifier(std::move(app_identifier))
    , m_ui(std::make_unique<UiThread>())
    , m_dialogs(std::make_unique<MessageDialogs>())
    , m_command_authority(std::make_shared<context::PermissionAuthority const>(
          context::PermissionCatalogue {}, context::CommandGrants {}))
{
}

QtPlatform::~QtPlatform()
{
    // Pages must go before the profile they use.
    for (auto& [label, window] : m_windows)
        delete window.data();
    m_windows.clear();
    m_trays.clear();
    m_profile.reset();
}

void QtPlatform::set_window_event_handler(WindowEventHandler handler)
{
    m_window_events = std::move(handler);
}

void QtPlatform::set_command_channel(
    std::shared_ptr<context::PermissionAuthority const> authority, PageServices services)
{
    m_command_authority = std::move(authority);
    m_page_services = services;
}

WebWindow* QtPlatform::find_window(std::string const& label)
{
    auto const found = m_windows.find(label);
    if (found == m_windows.end())
        return nullptr;
    if (!found->second) {
        m_windows.erase(found); // closed and deleted since
        return nullptr;
    }
    return found->second.data();
}

Status QtPlatform::create_webview_window(WindowSettings settings)
{
    return on_ui([this, settings = std::move(settings)]() -> Status {
        if (find_window(settings.label))
            return make_error("a window labelled " + settings.label + " already exists");
        // The engine reads its command line once, so the first window's browser arguments count.
        if (!m_profile) {
            m_profile = make_profile(m_identifier, settings.browser_args);
            install_command_channel(*m_profile, m_command_authority, m_page_services);
            install_gone_reports(*m_profile);
        }
        auto* window = new WebWindow(settings, m_profile.get(), &m_window_events, m_ui.get());
        m_windows[settings.label] = window;
        if (settings.visible)
            window->show();
        return {};
    });
}

bool QtPlatform::has_window(std::string_view label)
{
    auto answer = m_ui->call([this, name = std::string(label)] { return find_window(name) != nullptr; });
    return answer.value_or(false);
}

Status QtPlatform::window_show(std::string_view label)
{
    return with_window<Status>(label, [](WebWindow& window) -> Status {
        window.show();
        return {};
    });
}

Status QtPlatform::window_hide(std::string_view label)
{
    return with_window<Status>(label, [](WebWindow& window) -> Status {
        window.hide();
        return {};
    });
}

Status QtPlatform::window_focus(std::string_view label)
{
    return with_window<Status>(label, [](WebWindow& window) -> Status {
        window.raise();
        window.activateWindow();
        return {};
    });
}

Status QtPlatform::window_unminimize(std::string_view label)
{
    return with_window<Status>(label, [](WebWindow& window) -> Status {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        return {};
    });
}

Result<bool> QtPlatform::window_is_visible(std::string_view label)
{
    return with_window<Result<bool>>(label, [](WebWindow& window) -> Result<bool> { return window.isVisible(); });
}

Result<PhysicalSize> QtPlatform::window_outer_size(std::string_view label)
{
    return with_window<Result<PhysicalSize>>(
        label, [](WebWindow& window) -> Result<PhysicalSize> { return window.outer_size(); });
}

Status QtPlatform::window_set_size(std::string_view label, PhysicalSize size)
{
    return with_window<Status>(label, [size](WebWindow& window) -> Status {
        window.set_inner_size(size);
        return {};
    });
}

Status QtPlatform::window_set_position(std::string_view label, PhysicalPosition position)
{
    return with_window<Status>(label, [position](WebWindow& window) -> Status {
        window.set_outer_position(position);
        return {};
    });
}

Status QtPlatform::window_start_dragging(std::string_view label)
{
    return with_window<Status>(label, [](WebWindow& window) -> Status {
        QWindow* handle = window.windowHandle();
        if (!handle || !handle->startSystemMove())
            return make_error("the window system cannot move this window");
        return {};
    });
}

Status QtPlatform::window_set_content_protected(std::string_view label, bool on)
{
    return with_window<Status>(label, [on](WebWindow& window) -> Status {
#ifdef _WIN32
        auto* handle = reinterpret_cast<HWND>(window.winId());
        if (!SetWindowDisplayAffinity(handle, on ? WDA_EXCLUDEFROMCAPTURE : WDA_NONE))
            return make_error("couldn't change the window's capture protection");
        return {};
#else
        (void)window;
        (void)on;
        return make_error("capture protection is not supported here");
#endif
    });
}

Result<std::optional<Monitor>> QtPlatform::current_monitor(std::string_view label)
{
    return with_window<Result<std::optional<Monitor>>>(label, [](WebWindow& window) -> Result<std::optional<Monitor>> {
        QScreen const* screen = window.screen();
        if (!screen)
            return std::optional<Monitor> {};
        return std::optional<Monitor>(to_monitor(*screen));
    });
}

Result<std::optional<Monitor>> QtPlatform::primary_monitor()
{
    return on_ui([]() -> Result<std::optional<Monitor>> {
        QScreen const* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return std::optional<Monitor> {};
        return std::optional<Monitor>(to_monitor(*screen));
    });
}

Result<Url> QtPlatform::webview_url(std::string_view label)
{
    return with_window<Result<Url>>(label, [](WebWindow& window) -> Result<Url> {
        QUrl const address = window.web_page().url();
        if (auto url = to_url(address))
            return std::move(*url);
        return invalid_url(url_text(address));
    });
}

Status QtPlatform::eval_in_webview(std::string_view label, std::string script)
{
    return with_window<Status>(label, [script = std::move(script)](WebWindow& window) -> Status {
        window.web_page().runJavaScript(to_qstring(script));
        return {};
    });
}

std::optional<bool> QtPlatform::message_dialog(MessageDialog const& dialog)
{
    // Waiting on the UI thread would stop the very loop that brings the answer.
    if (m_ui->is_current())
        return std::nullopt;
    auto answer = std::make_shared<DialogAnswer>();
    auto opened = m_ui->call([this, dialog, answer] { return m_dialogs->open(dialog, answer); });
    if (!opened.value_or(false))
        return std::nullopt;
    return answer->wait();
}

Result<std::shared_ptr<MenuItem>> QtPlatform::create_menu_item(std::string id, std::string label)
{
    return on_ui([this, id = std::move(id), label = std::move(label)]() -> Result<std::shared_ptr<MenuItem>> {
        return std::shared_ptr<MenuItem>(std::make_shared<QtMenuItem>(*m_ui, id, label, false, false));
    });
}

Result<std::shared_ptr<CheckMenuItem>> QtPlatform::create_check_menu_item(
    std::string id, std::string label, bool checked)
{
    return on_ui(
        [this, id = std::move(id), label = std::move(label), checked]() -> Result<std::shared_ptr<CheckMenuItem>> {
            return std::shared_ptr<CheckMenuItem>(std::make_shared<QtMenuItem>(*m_ui, id, label, true, checked));
        });
}

Result<std::shared_ptr<Menu>> QtPlatform::create_menu(std::vector<std::shared_ptr<MenuItem>> items)
{
    std::vector<std::shared_ptr<QtMenuItem>> own;
    for (auto const& item : items) {
        auto qt_item = std::dynamic_pointer_cast<QtMenuItem>(item);
        if (!qt_item)
            return make_error("menu item " + (item ? item->id() : std::string()) + " was not made here");
        own.push_back(std::move(qt_item));
    }
    return on_ui([own = std::move(own)]() -> Result<std::shared_ptr<Menu>> {
        return std::shared_ptr<Menu>(std::make_shared<QtMenu>(own));
    });
}

Status QtPlatform::create_tray(TraySettings settings)
{
    return on_ui([this, settings = std::move(settings)]() -> Status {
        if (settings.menu && !dynamic_cast<QtMenu const*>(settings.menu.get()))
            return make_error("the tray menu was not made here");
        m_trays.push_back({ make_tray(settings), settings.menu });
        return {};
    });
}

bool QtPlatform::tray_available()
{
    // Once the loop has ended there is no tray to reach either.
    return m_ui->call([] { return QSystemTrayIcon::isSystemTrayAvailable(); }).value_or(false);
}

void QtPlatform::app_exit(int code)
{
    if (m_ui->is_current()) {
        QCoreApplication::exit(code);
        return;
    }
    (void)m_ui->post([code] { QCoreApplication::exit(code); });
}

void QtPlatform::run_on_ui_thread(std::function<void()> work)
{
    (void)m_ui->post(std::move(work));
}

}
