#pragma once

#include "platform/platform.h"

#include <QObject>
#include <QUrl>
#include <QWebEnginePage>

#include <functional>
#include <memory>
#include <vector>

namespace vaxo::platform::qt {

class UiThread;

// The asking origin with its host in ASCII, and what a feature of the engine asks for, in words.
PermissionQuestion permission_question(QUrl const& origin, QWebEnginePage::Feature feature);

// The permission requests that the permission hook leaves to the web view: each is handed to the
// window's question hook with a reply, and the answer that comes back, from any thread, goes into
// the request on the UI thread. Nothing is remembered. Lives on the UI thread as a child of its
// page: the replies of a page that is gone, and of requests that the engine dropped or settled, are
// no longer pending and change nothing.
class PermissionReplies : public QObject {
    Q_OBJECT
public:
    using QuestionHook = std::function<void(PermissionQuestion)>;

    PermissionReplies(QWebEnginePage& page, UiThread& ui, QuestionHook hook);
    ~PermissionReplies() override;

    void ask(QUrl const& origin, QWebEnginePage::Feature feature);
    // The engine dropped the requests of this origin and feature.
    void cancel(QUrl const& origin, QWebEnginePage::Feature feature);

private:
    class Reply;
    void settle(Reply const& reply, bool allowed);
    // Takes the replies of this origin and feature out of the list; they are no longer pending.
    void drop(QUrl const& origin, QWebEnginePage::Feature feature);

    QWebEnginePage& m_page;
    UiThread& m_ui;
    QuestionHook m_hook;
    std::vector<std::shared_ptr<Reply>> m_replies;
};

}
