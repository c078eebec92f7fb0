#include "qt/web_page.h"

#include "qt/permission_kinds.h"
#include "qt/permission_replies.h"
#include "qt/qt_conversions.h"

#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>

namespace vaxo::platform::qt {

WebPage::WebPage(QWebEngineProfile* profile, std::shared_ptr<WindowHooks const> hooks, UiThread* ui, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_hooks(std::move(hooks))
{
    if (ui && m_hooks->permission_question)
        m_replies = new PermissionReplies(*this, *ui, m_hooks->permission_question);
    connect_hooks();
}

bool WebPage::acceptNavigationRequest(QUrl const& url, NavigationType, bool is_main_frame)
{
    if (!is_main_frame || !m_hooks->navigation)
        return true;
    // An address that cannot be parsed cannot be judged, so it does not go ahead.
    auto const parsed = to_url(url);
    if (!parsed)
        return false;
    return m_hooks->navigation(*parsed);
}

QWebEnginePage* WebPage::createWindow(WebWindowType)
{
    return nullptr;
}

void WebPage::javaScriptConsoleMessage(
    JavaScriptConsoleMessageLevel level, QString const& message, int line, QString const& source)
{
    if (auto const gone = gone_report(message)) {
        if (m_replies)
            m_replies->asker_gone(*gone);
        return;
    }
    QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
}

void WebPage::connect_hooks()
{
    connect(this, &QWebEnginePage::titleChanged, this, [this](QString const& title) {
        if (m_hooks->document_title)
            m_hooks->document_title(to_std(title));
    });
    connect(this, &QWebEnginePage::loadingChanged, this, [this](QWebEngineLoadingInfo const& info) {
        if (!m_hooks->page_load)
            return;
        auto const url = to_url(info.url());
        if (!url)
            return;
        bool const started = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
        m_hooks->page_load(*url, started ? PageLoadEvent::started : PageLoadEvent::finished);
    });
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        // The request is never opened (openIn is not called), and createWindow gives no page.
        auto const url = to_url(request.requestedUrl());
        if (url && m_hooks->new_window)
            m_hooks->new_window(*url);
    });
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &WebPage::on_permission_requested);
    if (m_replies) {
        connect(this, &QWebEnginePage::featurePermissionRequestCanceled, m_replies, &PermissionReplies::cancel);
        // The engine keeps the requests of a document that is going; their questions must go with it.
        connect(this, &QWebEnginePage::loadStarted, m_replies, &PermissionReplies::page_gone);
        connect(this, &QWebEnginePage::renderProcessTerminated, m_replies, &PermissionReplies::page_gone);
    }

    // The engine never asks about the clipboard: it decides by two settings of the page. They follow
    // the hook's answer for the page's main frame, and are off from the start of each load until the
    // new document is there, so a page that is leaving never keeps the access of the one that comes.
    connect(this, &QWebEnginePage::loadStarted, this, [this] { allow_clipboard(false); });
    connect(this, &QWebEnginePage::urlChanged, this, &WebPage::update_clipboard_access);
    connect(this, &QWebEnginePage::loadFinished, this, &WebPage::update_clipboard_access);
    update_clipboard_access();
}

void WebPage::allow_clipboard(bool allowed)
{
    for (auto const attribute :
        { QWebEngineSettings::JavascriptCanAccessClipboard, QWebEngineSettings::JavascriptCanPaste }) {
        if (allowed)
            settings()->setAttribute(attribute, true);
        else
            settings()->resetAttribute(attribute);
    }
}

void WebPage::update_clipboard_access()
{
    auto const page = to_url(url());
    bool const allowed = page && m_hooks->permission_request
        && m_hooks->permission_request(PermissionRequest { PermissionKind::clipboard_read, page })
            == PermissionAnswer::allow;
    allow_clipboard(allowed);
}

void WebPage::on_permission_requested(QUrl const& origin, Feature feature)
{
    auto const answer = m_hooks->permission_request
        ? answer_permission(feature, to_url(origin), m_hooks->permission_request)
        : PermissionAnswer::engine_default;
    if (answer == PermissionAnswer::allow)
        setFeaturePermission(origin, feature, PermissionGrantedByUser);
    else if (answer == PermissionAnswer::deny)
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    else if (m_replies)
        m_replies->ask(origin, feature); // the web view's own way: it asks the user
}

}
