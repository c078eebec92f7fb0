#pragma once

#include "platform/platform.h"
#include "support/json.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vaxo::actions {

// The JSON object of a "pc" command: "a" names the action, "id" is echoed in the reply.
using ActionRequest = Json;

// {"ok":true,"text":...} (a screenshot adds "image") or {"error":...,"ok":false}.
struct ActionResult {
    bool ok = false;
    std::string text; // the ok text, or the error message
    std::optional<std::string> image;

    Json to_json() const;
};

ActionResult ok_text(std::string text);
ActionResult error_text(std::string message);

// The user's permission for PC actions: the process-wide flag, its file and the tray check item.
struct PcConsent {
    std::atomic<bool> allowed { false }; // PC_ALLOWED
    std::function<std::optional<std::filesystem::path>()> file_path; // pc_allowed_path
    std::mutex item_lock;
    std::shared_ptr<platform::CheckMenuItem> item; // the tray's "pc" item, once the tray exists
};

// What an action may reach: the platform and the consent. Made by the application, shared by threads.
struct ActionContext {
    platform::Platform& platform;
    PcConsent& consent;
};

}
