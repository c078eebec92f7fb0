#pragma once

#include "platform/platform.h"
#include "platform/url.h"
#include "shell/app_state.h"

#include <string>
#include <string_view>

namespace vaxo::shell {

// Whether an address is on the configured origin: scheme "https" and the host and port (443 when
// none is written) of the configured frontend address.
bool is_on_configured_origin(AppState const& state, platform::Url const& address);

// The app page: the configured origin with the path exactly "/app.html" or "/app".
bool is_app_page(AppState const& state, platform::Url const& address);

// The orb's navigation guard: about: pages and the app page may load; anything else is cancelled
// (false), the orb hides and the orb is reloaded once the main window has loaded the app page.
bool on_orb_navigation(AppState& state, platform::Url const& address);

// The main window's page-load hook: a finished load of the app page after a cancelled orb
// navigation reloads the orb's page, places the orb small and shows it.
void on_main_page_load(AppState& state, platform::Url const& address, platform::PageLoadEvent event);

// Both windows' permission hook: the hosted pages get microphone, camera, notifications, clipboard
// reading and multiple downloads without a prompt; everything else is left to the web view, which
// asks the user through the program's own question (shell/permission_questions.h).
platform::PermissionAnswer on_permission_request(AppState& state, platform::PermissionRequest const& request);

// Both windows' new-window hook. No window ever opens; web links go to the default browser.
void on_new_window(AppState& state, platform::Url const& address);

// Opens an address in the system's default browser when it is a web link (support/web_address.h);
// anything else is not opened. Shell errors are dropped.
void open_externally(AppState& state, std::string const& address);

}
