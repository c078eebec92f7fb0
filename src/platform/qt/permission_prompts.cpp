#include "platform/qt/permission_prompts.h"

#include "platform/qt/message_dialogs.h"
#include "platform/qt/qt_conversions.h"

#include <QDialog>

#include <algorithm>

namespace vaxo::platform::qt {

namespace {

    constexpr char const* PROMPT_TITLE = "Vaxo";
    constexpr char const* ALLOW = "Allow";
    constexpr char const* DONT_ALLOW = "Don't allow";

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

MessageDialog permission_question(QUrl const& origin, QWebEnginePage::Feature feature)
{
    // The host in its ASCII form, so that a look-alike name of another script cannot pass for a
    // known one.
    QString const who
        = origin.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
              .toString(QUrl::FullyEncoded);
    std::string const text = to_std(who) + " wants to " + what_is_asked(feature) + ".";
    return { PROMPT_TITLE, text, ALLOW, DONT_ALLOW };
}

PermissionPrompts::PermissionPrompts(QWebEnginePage& page, MessageDialogs& dialogs)
    : QObject(&page)
    , m_page(page)
    , m_dialogs(dialogs)
{
}

PermissionPrompts::~PermissionPrompts()
{
    // The page is going: no box may answer into it any more.
    std::vector<Prompt> prompts;
    prompts.swap(m_prompts);
    for (Prompt const& prompt : prompts) {
        if (prompt.box)
            prompt.box->close();
    }
}

void PermissionPrompts::ask(QUrl const& origin, QWebEnginePage::Feature feature)
{
    QPointer<PermissionPrompts> const self(this);
    auto box = std::make_shared<QDialog const*>(nullptr);
    QDialog* opened = m_dialogs.open(permission_question(origin, feature), [self, box](std::optional<bool> given) {
        // No answer (the event loop ended) leaves the request to go with its page.
        if (self && given)
            self->answer(*box, *given);
    });
    if (!opened)
        return;
    *box = opened;
    m_prompts.push_back({ origin, feature, opened });
}

void PermissionPrompts::answer(QDialog const* box, bool allowed)
{
    auto const found
        = std::find_if(m_prompts.begin(), m_prompts.end(), [box](Prompt const& prompt) { return prompt.box == box; });
    if (found == m_prompts.end())
        return;
    QUrl const origin = found->origin;
    QWebEnginePage::Feature const feature = found->feature;
    m_prompts.erase(found);
    m_page.setFeaturePermission(
        origin, feature, allowed ? QWebEnginePage::PermissionGrantedByUser : QWebEnginePage::PermissionDeniedByUser);
    // The engine answers every open request of this origin and feature at once, so the other boxes
    // about them have nothing left to answer.
    close_prompts(origin, feature);
}

void PermissionPrompts::cancel(QUrl const& origin, QWebEnginePage::Feature feature)
{
    close_prompts(origin, feature);
}

void PermissionPrompts::close_prompts(QUrl const& origin, QWebEnginePage::Feature feature)
{
    std::vector<Prompt> closing;
    std::erase_if(m_prompts, [&](Prompt const& prompt) {
        if (prompt.origin != origin || prompt.feature != feature)
            return false;
        closing.push_back(prompt);
        return true;
    });
    for (Prompt const& prompt : closing) {
        if (prompt.box)
            prompt.box->close();
    }
}

}
