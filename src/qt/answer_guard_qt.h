#pragma once

#include "support/answer_guard.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

class QDialog;
class QPushButton;

namespace vaxo::platform::qt {

// Keeps a dialog's buttons and Return from answering until the dialog has been shown and active for
// ANSWER_GUARD_TIME, counted again each time it becomes active: until then its buttons are
// disabled, so that they show they are not yet live. Escape and closing the dialog refuse at any
// time. A child of the dialog, made before the dialog is shown; `default_button` is the one that
// Return presses once live.
class DialogAnswerGuard : public QObject {
    Q_OBJECT
public:
    DialogAnswerGuard(QDialog& dialog, QPushButton* default_button);

    bool live() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activated();
    void deactivated();
    // Makes the buttons live once the guard allows, or waits for the rest of the time.
    void check();
    void set_live(bool live);

    QDialog& m_dialog;
    std::vector<QPointer<QPushButton>> m_buttons;
    QPointer<QPushButton> m_default;
    AnswerGuard m_guard;
    QTimer m_timer;
};

}
