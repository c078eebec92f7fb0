#pragma once

#include "platform/platform.h"

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QDialog;

namespace vaxo::platform::qt {

// The answer to one dialog, handed from the UI thread to the thread that waits for it.
class DialogAnswer {
public:
    void give(std::optional<bool> answer);
    std::optional<bool> wait();

private:
    std::mutex m_lock;
    std::condition_variable m_given;
    bool m_done = false;
    std::optional<bool> m_answer;
};

// Message boxes shown without a nested event loop, so that several can be open at once and be
// answered in any order while the UI thread keeps running. Lives on the UI thread.
class MessageDialogs : public QObject {
    Q_OBJECT
public:
    // The name that every box carries, so that it can be found among the top-level widgets. A
    // question with a quote is a QDialog of its own (quote_dialog.h), the others a QMessageBox.
    static constexpr char const* OBJECT_NAME = "vaxo-message-dialog";

    MessageDialogs();
    ~MessageDialogs() override;

    // Called once with the answer: true for the first button, false for the second or a close, none
    // when the event loop ends first.
    using AnswerHandler = std::function<void(std::optional<bool>)>;

    // Opens a box that gives its answer when it is closed; false once the event loop has ended. Its
    // answer is guarded (DialogAnswerGuard), and it closes as a refusal once the question's
    // still_wanted says no.
    bool open(MessageDialog const& dialog, std::shared_ptr<DialogAnswer> answer);

private:
    // The box, or null once the event loop has ended.
    QDialog* open(MessageDialog const& dialog, AnswerHandler handler);

    struct Open {
        QPointer<QDialog> box;
        std::shared_ptr<AnswerHandler> handler; // emptied once it has been called
    };

    void end();

    bool m_ended = false;
    std::vector<Open> m_open;
};

}
