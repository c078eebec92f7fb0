#include "qt/permission_replies.h"

#include "qt/qt_conversions.h"
#include "qt/ui_thread.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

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

    // What begins a report that a frame's document went, with a mark that only this process knows.
    QString const& gone_report_start()
    {
        static QString const start = QStringLiteral("vaxo-frame-gone:%1:")
                                         .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        return start;
    }

    // Runs in a world of its own: the page cannot reach its console or its listener. It listens in
    // the capture phase and first, so a listener of the page cannot stop the event before it.
    QString gone_report_script()
    {
        return QStringLiteral("(function () {\n"
                              "  var report = console.log.bind(console);\n"
                              "  window.addEventListener(\"pagehide\", function () {\n"
                              "    report(\"%1\" + self.origin);\n"
                              "  }, true);\n"
                              "})();\n")
            .arg(gone_report_start());
    }

    bool same_origin(QUrl const& a, QUrl const& b)
    {
        return a.scheme() == b.scheme() && a.host(QUrl::FullyEncoded) == b.host(QUrl::FullyEncoded)
            && a.port(-1) == b.port(-1);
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

void install_gone_reports(QWebEngineProfile& profile)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("vaxo-frame-gone"));
    script.setSourceCode(gone_report_script());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    profile.scripts()->insert(script);
}

std::optional<QUrl> gone_report(QString const& console_message)
{
    if (!console_message.startsWith(gone_report_start()))
        return std::nullopt;
    QUrl const origin(console_message.mid(gone_report_start().size()), QUrl::StrictMode);
    if (!origin.isValid() || origin.host().isEmpty())
        return QUrl();
    return origin;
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

void PermissionReplies::asker_gone(QUrl const& origin)
{
    refuse([&](QUrl const& asking) { return origin.isEmpty() || same_origin(asking, origin); });
}

void PermissionReplies::page_gone()
{
    refuse([](QUrl const&) { return true; });
}

void PermissionReplies::refuse(std::function<bool(QUrl const&)> const& gone)
{
    std::vector<std::pair<QUrl, QWebEnginePage::Feature>> refused;
    for (auto const& reply : m_replies) {
        std::pair<QUrl, QWebEnginePage::Feature> asked { reply->origin, reply->feature };
        if (gone(reply->origin) && std::find(refused.begin(), refused.end(), asked) == refused.end())
            refused.push_back(std::move(asked));
    }
    // Dropped first: their questions close as soon as they look, whatever the engine does with the
    // refusal of a request whose frame may be gone.
    for (auto const& [origin, feature] : refused)
        drop(origin, feature);
    for (auto const& [origin, feature] : refused)
        m_page.setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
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
