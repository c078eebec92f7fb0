#include "qt/web_window.h"

#include "qt/qt_conversions.h"
#include "qt/web_page.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <cmath>

namespace vaxo::platform::qt {

namespace {

    int logical_length(double value)
    {
        return static_cast<int>(std::lround(value));
    }

    QScreen* screen_holding(PhysicalPosition position, QScreen* fallback)
    {
        for (QScreen* screen : QGuiApplication::screens()) {
            Rect const r = to_physical(screen->geometry(), *screen);
            if (position.x >= r.x && position.x < r.x + r.width && position.y >= r.y && position.y < r.y + r.height)
                return screen;
        }
        return fallback;
    }

}

WebWindow::WebWindow(
    WindowSettings const& settings, QWebEngineProfile* profile, WindowEventHandler const* events, UiThread* ui)
    : m_label(settings.label)
    , m_resizable(settings.resizable)
    , m_events(events)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_page = new WebPage(profile, std::make_shared<WindowHooks const>(settings.hooks), ui, this);
    setPage(m_page);
    setWindowTitle(to_qstring(settings.title));
    apply_flags(settings);
    apply_size(settings);
    add_init_scripts(settings);
    m_page->setUrl(QUrl(to_qstring(settings.url)));
}

void WebWindow::apply_flags(WindowSettings const& settings)
{
    Qt::WindowFlags flags = Qt::Window;
    // A tool window gets no taskbar button.
    if (settings.skip_taskbar)
        flags = Qt::Tool;
    if (!settings.decorations)
        flags |= Qt::FramelessWindowHint;
    if (!settings.shadow)
        flags |= Qt::NoDropShadowWindowHint;
    if (settings.always_on_top)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    // The window may not take the focus when it appears, but it must still take it later (a page
    // in it may want typing), so Qt::WindowDoesNotAcceptFocus is not set.
    if (!settings.focused)
        setAttribute(Qt::WA_ShowWithoutActivating);
    if (settings.transparent) {
        setAttribute(Qt::WA_TranslucentBackground);
        m_page->setBackgroundColor(Qt::transparent);
    }
}

void WebWindow::apply_size(WindowSettings const& settings)
{
    if (settings.min_width || settings.min_height)
        setMinimumSize(logical_length(settings.min_width.value_or(0)), logical_length(settings.min_height.value_or(0)));
    set_logical_inner_size({ logical_length(settings.width), logical_length(settings.height) });
    if (settings.center) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

void WebWindow::add_init_scripts(WindowSettings const& settings)
{
    int number = 0;
    for (std::string const& source : settings.init_scripts) {
        QWebEngineScript script;
        script.setName(QStringLiteral("init-%1").arg(++number));
        script.setSourceCode(to_qstring(source));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        m_page->scripts().insert(script);
    }
}

void WebWindow::set_logical_inner_size(QSize size)
{
    // A window that is not resizable keeps the size the program gives it, which the user cannot
    // change.
    if (m_resizable)
        resize(size);
    else
        setFixedSize(size);
}

double WebWindow::pixel_ratio() const
{
    QScreen const* s = screen();
    return s ? s->devicePixelRatio() : 1.0;
}

PhysicalSize WebWindow::outer_size() const
{
    return to_physical(frameGeometry().size(), pixel_ratio());
}

PhysicalPosition WebWindow::outer_position() const
{
    QScreen const* s = screen();
    if (!s)
        return { frameGeometry().x(), frameGeometry().y() };
    return to_physical(frameGeometry().topLeft(), *s);
}

void WebWindow::set_inner_size(PhysicalSize size)
{
    set_logical_inner_size(to_logical(size, pixel_ratio()));
}

void WebWindow::set_outer_position(PhysicalPosition position)
{
    QScreen* target = screen_holding(position, screen());
    if (!target) {
        move(position.x, position.y);
        return;
    }
    move(to_logical(position, *target));
}

void WebWindow::moveEvent(QMoveEvent* event)
{
    QWebEngineView::moveEvent(event);
    PhysicalPosition const position = outer_position();
    // Qt delivers the place a window first appears at as a move when it is shown. Nothing moved
    // it, and taking it for a move would save that place as the orb's before the orb is placed.
    bool const first_appearance = !m_reported_position;
    if (m_reported_position == position)
        return;
    m_reported_position = position;
    if (first_appearance)
        return;
    if (m_events && *m_events)
        (*m_events)(m_label, WindowMoved { position });
}

void WebWindow::closeEvent(QCloseEvent* event)
{
    auto prevented = std::make_shared<bool>(false);
    if (m_events && *m_events)
        (*m_events)(m_label, CloseRequested { [prevented] { *prevented = true; } });
    if (*prevented) {
        event->ignore();
        return;
    }
    QWebEngineView::closeEvent(event);
}

}
