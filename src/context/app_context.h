#pragma once

#include "context/permissions.h"
#include "context/semver.h"
#include "platform/url.h"
#include "support/json.h"
#include "support/result.h"
#include "support/rgba_image.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vaxo::context {

inline constexpr std::string_view DISPLAY_NAME = "Vaxo";
inline constexpr std::string_view APP_VERSION = "1.0.5";
inline constexpr std::string_view APP_IDENTIFIER = "com.vaxobusiness.desktop";
inline constexpr std::string_view PACKAGE_DESCRIPTION = "Vaxo Business Assistant";
inline constexpr std::string_view PACKAGE_NAME = "vaxo-desktop";

// The run-time configuration the application is started with. Everything is compiled in.
struct AppConfiguration {
    std::string display_name;
    std::string app_version;
    std::string app_identifier;
    platform::Url frontend_url; // the hosted origin's root; the main window opens it
    std::vector<std::string> bundle_images; // for packaging only; the program never opens them

    // Both windows and the tray entry are made by the set-up step, so none is declared here; no
    // content-security policy, capability or asset-protocol path is given and every switch is off.
    std::vector<std::string> declared_windows;
    bool tray_declared = false;
    std::optional<std::string> content_security_policy;
    std::vector<std::string> capabilities;
    std::vector<std::string> asset_protocol_paths;
    bool freeze_prototype = false;
    bool global_script_object = false;
    std::map<std::string, Json> plugin_settings;
};

struct PackageDescription {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// Page files served from inside the program. Both windows show the hosted origin, so none is ever
// stored: every lookup finds nothing.
class AssetTable {
public:
    void setup() const { }
    std::optional<std::string> get(std::string_view path) const;
    std::vector<std::string> files() const;
    // Content-security hashes that apply to the page, the ones for every page included.
    std::vector<std::string> csp_hashes(std::string_view page) const;

private:
    std::map<std::string, std::string, std::less<>> m_files;
    std::vector<std::string> m_global_csp_hashes;
    std::map<std::string, std::vector<std::string>, std::less<>> m_page_csp_hashes;
};

// How a page talks to the program: directly, with no isolation page in between.
enum class PageBridgeMode { plain, isolation };

struct ApplicationContext {
    AppConfiguration config;
    std::unique_ptr<AssetTable const> assets;
    std::optional<RgbaImage> default_window_image; // the tray entry's image too
    PackageDescription package;
    // Shared so that the adapter's command channel can keep it for the life of the process.
    std::shared_ptr<PermissionAuthority const> permissions;

    std::vector<std::uint8_t> app_image; // none
    std::optional<RgbaImage> tray_image; // none: the tray takes the default window image
    PageBridgeMode bridge_mode = PageBridgeMode::plain;
    std::vector<std::string> plugin_scripts; // none
};

using UrlParser = std::function<Result<platform::Url>(std::string_view)>;
using WindowImageLoader = std::function<std::optional<RgbaImage>()>;

// What building needs from the platform; the context thread passes the real ones.
struct ContextServices {
    UrlParser parse_url;
    WindowImageLoader load_default_window_image;
};

// The two texts that building parses. Compiled in; tests replace them to see a failure.
struct ContextTexts {
    std::string_view frontend_url;
    std::string_view version;
};

ContextTexts compiled_in_texts();

// Builds the context. A window image that cannot be loaded is left absent; a frontend address or
// version that does not parse is an error that the caller must treat as fatal.
Result<ApplicationContext> build_app_context(
    AssetTable assets, ContextServices const& services, ContextTexts const& texts = compiled_in_texts());

}
