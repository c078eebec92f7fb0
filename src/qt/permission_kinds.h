#pragma once

#include "platform/platform.h"

#include <QWebEnginePage>

#include <functional>
#include <optional>

namespace vaxo::platform::qt {

using PermissionHook = std::function<PermissionAnswer(PermissionRequest const&)>;

// Asks the hook about one of the engine's permission features, in the port's kinds.
PermissionAnswer answer_permission(
    QWebEnginePage::Feature feature, std::optional<Url> page, PermissionHook const& hook);

}
