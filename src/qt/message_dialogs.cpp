#include "qt/message_dialogs.h"

#include "qt/answer_guard_qt.h"
#include "qt/qt_conversions.h"
#include "qt/quote_dialog.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace vaxo::platform::qt {

namespace {

    // How often a box whose question may go away looks whether it still stands: soon enough that a
    // question about a page that is gone does not linger, seldom enough to cost nothing.
    constexpr int STILL_WANTED_CHECK_MS = 200;

    void give(MessageDialogs::AnswerHandler& handler, std::optional<bool> answer)
    {
        if (!handler)
            return;
        // Emptied first: the handler may close other boxes, whose answers must not come back here.
        auto const call = std::exchange(handler, nullptr);
        call(answer);
    }

    using Once = std::shared_ptr<MessageDialogs::AnswerHandler>;

    QDialog* message_box(MessageDialog const& dialog, Once const& once)
    {
        auto* box = new QMessageBox();
        box->setWindowTitle(to_qstring(dialog.title));
        // The text may quote what a page sent (a command to confirm): it is shown as it is, never
        // read as markup that could hide or restyle part of it.
        box->setTextFormat(Qt::PlainText);
        box->setText(to_qstring(dialog.text));
        QPushButton* ok = box->addButton(to_qstring(dialog.ok_label), QMessageBox::AcceptRole);
        QPushButton* cancel = box->addButton(to_qstring(dialog.cancel_label), QMessageBox::RejectRole);
        box->setDefaultButton(dialog.default_button == DefaultButton::ok ? ok : cancel);
        // Closing the box without a button counts as the second button.
        box->setEscapeButton(cancel);

        QPointer<QPushButton> const ok_button(ok);
        QObject::connect(box, &QMessageBox::finished, box,
            [box, ok_button, once] { give(*once, ok_button && box->clickedButton() == ok_button); });
        return box;
    }

    QDialog* quote_dialog(MessageDialog const& dialog, Once const& once)
    {
        QDialog* box = make_quote_dialog(dialog);
        QObject::connect(
            box, &QDialog::finished, box, [once](int result) { give(*once, result == QDialog::Accepted); });
        return box;
    }

    QPushButton* default_button_of(QDialog const& box)
    {
        for (QPushButton* button : box.findChildren<QPushButton*>()) {
            if (button->isDefault())
                return button;
        }
        return nullptr;
    }

    // Closes the box, as a refusal, once its question no longer stands.
    void close_when_unwanted(QDialog& box, std::function<bool()> still_wanted)
    {
        auto* timer = new QTimer(&box);
        QObject::connect(timer, &QTimer::timeout, &box, [&box, still_wanted = std::move(still_wanted)] {
            if (!still_wanted())
                box.close();
        });
        timer->start(STILL_WANTED_CHECK_MS);
    }

}

void DialogAnswer::give(std::optional<bool> answer)
{
    std::lock_guard lock(m_lock);
    if (m_done)
        return;
    m_done = true;
    m_answer = answer;
    m_given.notify_all();
}

std::optional<bool> DialogAnswer::wait()
{
    std::unique_lock lock(m_lock);
    m_given.wait(lock, [this] { return m_done; });
    return m_answer;
}

MessageDialogs::MessageDialogs()
{
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &MessageDialogs::end);
}

MessageDialogs::~MessageDialogs()
{
    end();
}

bool MessageDialogs::open(MessageDialog const& dialog, std::shared_ptr<DialogAnswer> answer)
{
    return open(dialog, [answer](std::optional<bool> given) { answer->give(given); }) != nullptr;
}

QDialog* MessageDialogs::open(MessageDialog const& dialog, AnswerHandler handler)
{
    if (m_ended)
        return nullptr;
    auto const once = std::make_shared<AnswerHandler>(std::move(handler));
    QDialog* box = dialog.quote ? quote_dialog(dialog, once) : message_box(dialog, once);
    box->setObjectName(QString::fromLatin1(OBJECT_NAME));
    new DialogAnswerGuard(*box, default_button_of(*box));
    if (dialog.still_wanted)
        close_when_unwanted(*box, dialog.still_wanted);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // Above the orb, which stays above other windows: none of the program's own windows may lie over
    // a question and pass for part of it.
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    connect(box, &QObject::destroyed, this, [this, once] {
        give(*once, false);
        std::erase_if(m_open, [&](Open const& entry) { return entry.handler == once; });
    });
    m_open.push_back({ box, once });
    box->show();
    return box;
}

void MessageDialogs::end()
{
    // No answer can come any more: the waiting threads are told so, then the boxes go.
    m_ended = true;
    std::vector<Open> open;
    open.swap(m_open);
    for (Open& entry : open) {
        give(*entry.handler, std::nullopt);
        if (entry.box)
            entry.box->deleteLater();
    }
}

}
