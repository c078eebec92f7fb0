#pragma once

#include "context/semver.h"
#include "platform/image.h"
#include "platform/url.h"
#include "support/result.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vaxo::context {

inline constexpr std::string_view DISPLAY_NAME = "Vaxo";
inline constexpr std::string_view APP_VERSION = "1.0.5";
inline constexpr std::string_view APP_IDENTIFIER = "com.vaxobusiness.desktop";

struct AppConfiguration {
    std::string display_name;
    std::string app_version;
    std::string app_identifier;
    platform::Url frontend_url;
    std::vector<std::string> bundle_images;
};

struct PackageDescription {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// Page files served from inside the program. Both windows show the hosted origin, so it is empty.
class AssetTable {
public:
    std::optional<std::string> get(std::string_view path) const;
    std::vector<std::string> files() const;
};

struct ApplicationContext {
    AppConfiguration config;
    std::unique_ptr<AssetTable const> assets;
    std::optional<platform::RgbaImage> default_window_image;
    PackageDescription package;
};

using UrlParser = std::function<Result<platform::Url>(std::string_view)>;

// Builds the context from the compiled-in texts. A frontend address or version that does not parse
// is fatal for the caller: the error says which.
Result<ApplicationContext> build_app_context(AssetTable assets, UrlParser const& parse_url);

// The body of the context thread.
Result<ApplicationContext> context_thread_main(AssetTable assets);

}
