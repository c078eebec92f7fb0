#pragma once

#include "platform/platform.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

#include <vector>

class QDialog;

namespace vaxo::platform::qt {

class MessageDialogs;

// The text of the question about one of the engine's features asked by an origin.
MessageDialog permission_question(QUrl const& origin, QWebEnginePage::Feature feature);

// The web view's own prompt for the permission requests the program leaves to it: each request
// gets a box of its own, the answer goes into the request, and nothing is remembered. Lives on the
// UI thread as a child of its page, so the boxes of a page that is gone close without effect.
class PermissionPrompts : public QObject {
    Q_OBJECT
public:
    PermissionPrompts(QWebEnginePage& page, MessageDialogs& dialogs);
    ~PermissionPrompts() override;

    void ask(QUrl const& origin, QWebEnginePage::Feature feature);
    // The engine dropped the requests of this origin and feature: their boxes close without effect.
    void cancel(QUrl const& origin, QWebEnginePage::Feature feature);

private:
    struct Prompt {
        QUrl origin;
        QWebEnginePage::Feature feature;
        QPointer<QDialog> box;
    };

    void answer(QDialog const* box, bool allowed);
    // Takes the boxes of this origin and feature out of the list and closes them.
    void close_prompts(QUrl const& origin, QWebEnginePage::Feature feature);

    QWebEnginePage& m_page;
    MessageDialogs& m_dialogs;
    std::vector<Prompt> m_prompts;
};

}
