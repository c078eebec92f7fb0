#pragma once

#include <QWebEngineProfile>

#include <memory>
#include <string>

namespace vaxo::platform::qt {

// The one persistent profile that every window shares, named by the application's identifier.
// Its cookies, storage and cache live in folders of the identifier under the per-user data and
// cache folders, so what the pages store lasts from one start to the next. The engine reads its
// command line once, when the first profile is made: `browser_args` are added to it then.
std::unique_ptr<QWebEngineProfile> make_profile(std::string const& identifier, std::string const& browser_args);

// Hands a download to the hooks of the window whose page started it; downloads of windows
// without download hooks are saved the engine's usual way.
void route_download(QWebEngineDownloadRequest* download);

}
