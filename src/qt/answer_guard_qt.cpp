#include "qt/answer_guard_qt.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

#include <chrono>

namespace vaxo::platform::qt {

namespace {

    bool is_return(QEvent const& event)
    {
        auto const key = static_cast<QKeyEvent const&>(event).key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }

    bool is_escape(QEvent const& event)
    {
        return static_cast<QKeyEvent const&>(event).key() == Qt::Key_Escape;
    }

}

DialogAnswerGuard::DialogAnswerGuard(QDialog& dialog, QPushButton* default_button)
    : QObject(&dialog)
    , m_dialog(dialog)
    , m_default(default_button)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        m_buttons.emplace_back(button);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DialogAnswerGuard::check);
    set_live(false);
    dialog.installEventFilter(this);
    if (dialog.isActiveWindow())
        activated();
}

bool DialogAnswerGuard::live() const
{
    return m_guard.live(AnswerGuard::Clock::now());
}

bool DialogAnswerGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_dialog)
        return false;
    switch (event->type()) {
    case QEvent::WindowActivate:
        activated();
        break;
    case QEvent::WindowDeactivate:
        deactivated();
        break;
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        if (live())
            break;
        // Refusing is never held back; answering is, until the guard allows.
        if (is_escape(*event)) {
            if (event->type() == QEvent::KeyPress)
                m_dialog.close();
            return true;
        }
        return is_return(*event);
    default:
        break;
    }
    return false;
}

void DialogAnswerGuard::activated()
{
    // Come back to, it is in front again, whatever was put over it meanwhile, before its time starts.
    m_dialog.raise();
    m_guard.activated(AnswerGuard::Clock::now());
    check();
}

void DialogAnswerGuard::deactivated()
{
    m_guard.deactivated();
    m_timer.stop();
    set_live(false);
}

void DialogAnswerGuard::check()
{
    auto const now = AnswerGuard::Clock::now();
    if (m_guard.live(now)) {
        set_live(true);
        return;
    }
    auto const live_from = m_guard.live_from();
    if (!live_from)
        return;
    // Rounded up: a timer that fires a moment early would only have to wait again.
    auto const left = std::chrono::ceil<std::chrono::milliseconds>(*live_from - now);
    m_timer.start(static_cast<int>(left.count()) + 1);
}

void DialogAnswerGuard::set_live(bool live)
{
    for (QPointer<QPushButton> const& button : m_buttons) {
        if (button)
            button->setEnabled(live);
    }
    // Return presses the default button, and keeps doing so whichever button had the focus before.
    if (live && m_default) {
        m_default->setDefault(true);
        m_default->setFocus();
    }
}

}
