#include "qt/permission_replies.h"

#include "qt/qt_conversions.h"
#include "qt/ui_thread.h"

#include <QPointer>

#include <algorithm>
#include <atomic>
#include <memory>

namespace vaxo::platform::qt {

namespace {

    char const* what_is_asked(QWebEnginePage::Feature feature)
    {
        switch (feature) {
        case QWebEnginePage::Notifications:
            return "show notifications";
        case QWebEnginePage::Geolocation:
            return "know your location";
        case QWebEnginePage::MediaAudioCapture:
            return "use your microphone";
        case QWebEnginePage::MediaVideoCapture:
            return "use your camera";
        case QWebEnginePage::MediaAudioVideoCapture:
            return "use your microphone and camera";
        case QWebEnginePage::MouseLock:
            return "lock and hide your mouse pointer";
        case QWebEnginePage::DesktopVideoCapture:
            return "see your screen";
        case QWebEnginePage::DesktopAudioVideoCapture:
            return "see your screen and hear your computer's sound";
        }
        return "use a feature of your computer";
    }

}

// One request's reply. pending() and answer() may be called from any thread; the answer is carried
// to the UI thread, where the list decides whether it still counts.
class PermissionReplies::Reply : public PermissionReply, public std::enable_shared_from_this<Reply> {
public:
    Reply(PermissionReplies& owner, UiThread& ui, QUrl asking, QWebEnginePage::Feature asked_for)
        : origin(std::move(asking))
        , feature(asked_for)
        , m_owner(&owner)
        , m_ui(ui)
    {
    }

    bool pending() const override { return m_pending.load(); }

    void answer(bool allowed) override
    {
        if (!m_pending.load())
            return;
        (void)m_ui.post([owner = m_owner, self = shared_from_this(), allowed] {
            if (owner)
                owner->settle(*self, allowed);
        });
    }

    void drop() { m_pending = false; }

    QUrl const origin;
    QWebEnginePage::Feature const feature;

private:
    QPointer<PermissionReplies> m_owner; // looked at on the UI thread only
    UiThread& m_ui;
    std::atomic<bool> m_pending { true };
};

PermissionQuestion permission_question(QUrl const& origin, QWebEnginePage::Feature feature)
{
    // The host in its ASCII form, so that a look-alike name of another script cannot pass for a
    // known one.
    QString const who
        = origin.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
              .toString(QUrl::FullyEncoded);
    return { to_std(who), what_is_asked(feature), nullptr };
}

PermissionReplies::PermissionReplies(QWebEnginePage& page, UiThread& ui, QuestionHook hook)
    : QObject(&page)
    , m_page(page)
    , m_ui(ui)
    , m_hook(std::move(hook))
{
}

PermissionReplies::~PermissionReplies()
{
    // The page is going: no answer may go into it any more.
    for (auto const& reply : m_replies)
        reply->drop();
}

void PermissionReplies::ask(QUrl const& origin, QWebEnginePage::Feature feature)
{
    auto reply = std::make_shared<Reply>(*this, m_ui, origin, feature);
    m_replies.push_back(reply);
    PermissionQuestion question = permission_question(origin, feature);
    question.reply = std::move(reply);
    m_hook(std::move(question));
}

void PermissionReplies::cancel(QUrl const& origin, QWebEnginePage::Feature feature)
{
    drop(origin, feature);
}

void PermissionReplies::settle(Reply const& reply, bool allowed)
{
    bool const known = std::any_of(m_replies.begin(), m_replies.end(),
        [&](auto const& entry) { return entry.get() == &reply && entry->pending(); });
    if (!known)
        return;
    QUrl const origin = reply.origin;
    QWebEnginePage::Feature const feature = reply.feature;
    // The engine answers every open request of this origin and feature at once, so the others have
    // nothing left to ask.
    drop(origin, feature);
    m_page.setFeaturePermission(
        origin, feature, allowed ? QWebEnginePage::PermissionGrantedByUser : QWebEnginePage::PermissionDeniedByUser);
}

void PermissionReplies::drop(QUrl const& origin, QWebEnginePage::Feature feature)
{
    std::erase_if(m_replies, [&](std::shared_ptr<Reply> const& reply) {
        if (reply->origin != origin || reply->feature != feature)
            return false;
        reply->drop();
        return true;
    });
}

}
