#include "qt/permission_kinds.h"
#include "qt/qt_conversions.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using namespace vaxo;
using platform::PermissionAnswer;
using platform::PermissionKind;

TEST(QtPermissionKinds, EngineFeaturesAskTheHookInThePortsKinds)
{
    using Answers = std::map<PermissionKind, PermissionAnswer>;
    struct Case {
        char const* name;
        QWebEnginePage::Feature feature;
        Answers answers; // kinds not listed answer engine_default
        std::vector<PermissionKind> asked;
        PermissionAnswer expected;
    };
    auto const allow = PermissionAnswer::allow;
    auto const deny = PermissionAnswer::deny;
    auto const engine = PermissionAnswer::engine_default;
    Case const cases[] = {
        { "microphone", QWebEnginePage::MediaAudioCapture, { { PermissionKind::microphone, allow } },
            { PermissionKind::microphone }, allow },
        { "camera", QWebEnginePage::MediaVideoCapture, { { PermissionKind::camera, allow } },
            { PermissionKind::camera }, allow },
        { "notifications", QWebEnginePage::Notifications, { { PermissionKind::notifications, allow } },
            { PermissionKind::notifications }, allow },
        { "geolocation left to the engine", QWebEnginePage::Geolocation, {}, { PermissionKind::geolocation }, engine },
        { "both media kinds granted", QWebEnginePage::MediaAudioVideoCapture,
            { { PermissionKind::microphone, allow }, { PermissionKind::camera, allow } },
            { PermissionKind::microphone, PermissionKind::camera }, allow },
        { "one media kind left to the engine", QWebEnginePage::MediaAudioVideoCapture,
            { { PermissionKind::microphone, allow } }, { PermissionKind::microphone, PermissionKind::camera }, engine },
        { "one media kind refused", QWebEnginePage::MediaAudioVideoCapture,
            { { PermissionKind::microphone, deny }, { PermissionKind::camera, allow } }, { PermissionKind::microphone },
            deny },
        { "mouse lock has no kind", QWebEnginePage::MouseLock, {}, { PermissionKind::unknown }, engine },
        { "screen capture has no kind", QWebEnginePage::DesktopVideoCapture, { { PermissionKind::unknown, deny } },
            { PermissionKind::unknown }, deny },
        { "screen and sound capture has no kind", QWebEnginePage::DesktopAudioVideoCapture, {},
            { PermissionKind::unknown }, engine },
    };
    auto const page = platform::qt::parse_url("https://vaxobusiness.chat/app.html");
    ASSERT_TRUE(page.ok());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PermissionKind> asked;
        auto const hook = [&](platform::PermissionRequest const& request) {
            EXPECT_EQ(request.page, page.value());
            asked.push_back(request.kind);
            auto const found = c.answers.find(request.kind);
            return found == c.answers.end() ? engine : found->second;
        };
        EXPECT_EQ(platform::qt::answer_permission(c.feature, page.value(), hook), c.expected);
        EXPECT_EQ(asked, c.asked);
    }
}

}
