#pragma once

#include "context/permissions.h"

#include <QWebEngineUrlSchemeHandler>

#include <memory>

class QWebEngineProfile;

namespace vaxo::platform::qt {

// Makes the command channel's URL scheme known to the web engine. Call it once, before the
// QApplication exists.
void register_command_scheme();

// The framework services whose scripts go into every page.
struct PageServices {
    bool opener = false; // link clicks that would open a new window go to the opener
    bool dialog = false; // window.alert and window.confirm go to the dialog service
};

// The command channel of every page of `profile`: calls are answered by `authority`, and the
// invoke function and the services' scripts run in every frame before the page's own scripts.
// The channel lives as long as the profile.
void install_command_channel(
    QWebEngineProfile& profile, std::shared_ptr<context::PermissionAuthority const> authority, PageServices services);

// Answers the pages' calls on the UI thread. It only translates: the answer is the authority's.
class CommandChannel : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    CommandChannel(std::shared_ptr<context::PermissionAuthority const> authority, QObject* parent);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    std::shared_ptr<context::PermissionAuthority const> m_authority;
};

}
