#pragma once

#include "platform/platform.h"

#include <QWebEngineView>

#include <memory>
#include <optional>
#include <string>

class QWebEngineProfile;

namespace vaxo::platform::qt {

class UiThread;
class WebPage;

// A top-level window that is a web view. It reports its moves and close requests to the
// application's window-event handler, which may keep it open.
class WebWindow : public QWebEngineView {
    Q_OBJECT
public:
    // Permission requests left to the web view go to the window's question hook; their answers come
    // back through `ui`.
    WebWindow(
        WindowSettings const& settings, QWebEngineProfile* profile, WindowEventHandler const* events, UiThread* ui);

    std::string const& label() const { return m_label; }
    WebPage& web_page() const { return *m_page; }

    // Physical pixels, on the screen that holds the window.
    double pixel_ratio() const;
    PhysicalSize outer_size() const;
    PhysicalPosition outer_position() const;
    void set_inner_size(PhysicalSize size);
    void set_outer_position(PhysicalPosition position);

protected:
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void apply_flags(WindowSettings const& settings);
    void apply_size(WindowSettings const& settings);
    void add_init_scripts(WindowSettings const& settings);
    void set_logical_inner_size(QSize size);

    std::string m_label;
    bool m_resizable = true;
    WebPage* m_page = nullptr;
    WindowEventHandler const* m_events;
    std::optional<PhysicalPosition> m_reported_position;
};

}
