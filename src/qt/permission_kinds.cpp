#include "qt/permission_kinds.h"

#include <vector>

namespace vaxo::platform::qt {

namespace {

    // The engine's features in the port's kinds. The engine asks for microphone and camera together
    // in one feature, which then needs both kinds.
    //
    // Features without a kind of their own (reported as `unknown`): MouseLock, DesktopVideoCapture,
    // DesktopAudioVideoCapture.
    // Kinds the engine never asks about: other_sensors, clipboard_read (a page setting instead),
    // multiple_automatic_downloads (every download reaches the profile), file_read_write, autoplay (a
    // page setting), local_fonts, midi_system_exclusive_messages, window_management.
    std::vector<PermissionKind> kinds_of(QWebEnginePage::Feature feature)
    {
        switch (feature) {
        case QWebEnginePage::Notifications:
            return { PermissionKind::notifications };
        case QWebEnginePage::Geolocation:
            return { PermissionKind::geolocation };
        case QWebEnginePage::MediaAudioCapture:
            return { PermissionKind::microphone };
        case QWebEnginePage::MediaVideoCapture:
            return { PermissionKind::camera };
        case QWebEnginePage::MediaAudioVideoCapture:
            return { PermissionKind::microphone, PermissionKind::camera };
        case QWebEnginePage::MouseLock:
        case QWebEnginePage::DesktopVideoCapture:
        case QWebEnginePage::DesktopAudioVideoCapture:
            break;
        }
        return { PermissionKind::unknown };
    }

}

PermissionAnswer answer_permission(QWebEnginePage::Feature feature, std::optional<Url> page, PermissionHook const& hook)
{
    // Several kinds: any refusal refuses, all grants grant, anything else stays the engine's.
    bool all_allowed = true;
    for (PermissionKind const kind : kinds_of(feature)) {
        PermissionAnswer const answer = hook(PermissionRequest { kind, page });
        if (answer == PermissionAnswer::deny)
            return PermissionAnswer::deny;
        all_allowed = all_allowed && answer == PermissionAnswer::allow;
    }
    return all_allowed ? PermissionAnswer::allow : PermissionAnswer::engine_default;
}

}
