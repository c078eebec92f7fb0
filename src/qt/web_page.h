#pragma once

#include "platform/platform.h"

#include <QWebEnginePage>

#include <memory>

namespace vaxo::platform::qt {

class PermissionReplies;
class UiThread;

// A window's page: it turns the engine's signals into the window's hooks and never opens a window
// of its own. Permission requests that the hook leaves to the web view go to the question hook,
// their answers coming back through `ui` (without either they stay unanswered, which the engine
// takes for a refusal).
class WebPage : public QWebEnginePage {
    Q_OBJECT
public:
    WebPage(QWebEngineProfile* profile, std::shared_ptr<WindowHooks const> hooks, UiThread* ui, QObject* parent);

    WindowHooks const& hooks() const { return *m_hooks; }

protected:
    bool acceptNavigationRequest(QUrl const& url, NavigationType type, bool is_main_frame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    // Takes the reports of frames whose documents went (install_gone_reports); the rest is logged
    // as the engine would.
    void javaScriptConsoleMessage(
        JavaScriptConsoleMessageLevel level, QString const& message, int line, QString const& source) override;

private:
    void connect_hooks();
    void on_permission_requested(QUrl const& origin, Feature feature);
    void allow_clipboard(bool allowed);
    void update_clipboard_access();

    std::shared_ptr<WindowHooks const> m_hooks;
    PermissionReplies* m_replies = nullptr; // a child of the page
};

}
