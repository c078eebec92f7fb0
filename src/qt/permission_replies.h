#pragma once

#include "platform/platform.h"

#include <QObject>
#include <QUrl>
#include <QWebEnginePage>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWebEngineProfile;

namespace vaxo::platform::qt {

class UiThread;

// The asking origin with its host in ASCII, and what a feature of the engine asks for, in words.
PermissionQuestion permission_question(QUrl const& origin, QWebEnginePage::Feature feature);

// Puts into every frame of the profile's pages a script that reports, as a console message of the
// frame, when the frame's document goes: the frame is removed, or it or its page goes to another
// address. The engine tells neither which frame asked for a permission nor that the frame is gone,
// so these reports are how a question learns that its asker has gone. The script runs in a world of
// its own, out of the pages' reach, and its reports carry a mark made at random for this process,
// so a page can neither silence nor forge them.
void install_gone_reports(QWebEngineProfile& profile);

// The origin of the frame whose document went, when the console message is such a report: empty
// for an origin that has no address (a sandboxed frame's), none for any other message.
std::optional<QUrl> gone_report(QString const& console_message);

// The permission requests that the permission hook leaves to the web view: each is handed to the
// window's question hook with a reply, and the answer that comes back, from any thread, goes into
// the request on the UI thread. Nothing is remembered. Lives on the UI thread as a child of its
// page: the replies of a page that is gone, and of requests that the engine dropped or settled, are
// no longer pending and change nothing. The requests of an asker that has gone are refused.
class PermissionReplies : public QObject {
    Q_OBJECT
public:
    using QuestionHook = std::function<void(PermissionQuestion)>;

    PermissionReplies(QWebEnginePage& page, UiThread& ui, QuestionHook hook);
    ~PermissionReplies() override;

    void ask(QUrl const& origin, QWebEnginePage::Feature feature);
    // The engine dropped the requests of this origin and feature.
    void cancel(QUrl const& origin, QWebEnginePage::Feature feature);
    // A frame of this origin went (gone_report): as the engine does not say which frame asked, every
    // request of that origin is refused, and every request of the page for an origin without an
    // address. Refusing one too many is safe; a question left to a frame that is gone is not.
    void asker_gone(QUrl const& origin);
    // The page leaves its document (a new load starts, or its renderer ended): every request is
    // refused.
    void page_gone();

private:
    class Reply;
    void settle(Reply const& reply, bool allowed);
    // Takes the replies of this origin and feature out of the list; they are no longer pending.
    void drop(QUrl const& origin, QWebEnginePage::Feature feature);
    // Drops the replies whose origin `gone` picks and refuses their requests in the engine.
    void refuse(std::function<bool(QUrl const&)> const& gone);

    QWebEnginePage& m_page;
    UiThread& m_ui;
    QuestionHook m_hook;
    std::vector<std::shared_ptr<Reply>> m_replies;
};

}
