#include "context/app_context.h"

#include <utility>

namespace vaxo::context {

namespace {

    constexpr std::string_view FRONTEND_URL = VAXO_FRONTEND_URL;

    std::vector<std::string> bundle_images()
    {
        return { "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.ico" };
    }

    Result<PackageDescription> make_package_description(std::string_view version_text)
    {
        auto version = parse_semver(version_text);
        if (!version)
            return make_error("the version \"" + std::string(version_text) + "\" does not parse: " + version.message());
        return PackageDescription {
            std::string(DISPLAY_NAME),
            std::move(version.value()),
            std::string(),
            std::string(PACKAGE_DESCRIPTION),
            std::string(PACKAGE_NAME),
        };
    }

}

std::optional<std::string> AssetTable::get(std::string_view path) const
{
    auto const found = m_files.find(path);
    if (found == m_files.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string> AssetTable::files() const
{
    std::vector<std::string> out;
    for (auto const& [path, bytes] : m_files)
        out.push_back(path);
    return out;
}

std::vector<std::string> AssetTable::csp_hashes(std::string_view page) const
{
    std::vector<std::string> out = m_global_csp_hashes;
    if (auto const found = m_page_csp_hashes.find(page); found != m_page_csp_hashes.end())
        out.insert(out.end(), found->second.begin(), found->second.end());
    return out;
}

ContextTexts compiled_in_texts()
{
    return { FRONTEND_URL, APP_VERSION };
}

Result<ApplicationContext> build_app_context(
    AssetTable assets, ContextServices const& services, ContextTexts const& texts)
{
    AppConfiguration config;
    config.display_name = std::string(DISPLAY_NAME);
    config.app_version = std::string(texts.version);
    config.app_identifier = std::string(APP_IDENTIFIER);

    auto frontend_url = services.parse_url(texts.frontend_url);
    if (!frontend_url)
        return make_error("the frontend address \"" + std::string(texts.frontend_url)
            + "\" does not parse: " + frontend_url.message());
    config.frontend_url = std::move(frontend_url.value());
    config.bundle_images = bundle_images();

    auto owned_assets = std::make_unique<AssetTable const>(std::move(assets));
    auto window_image = services.load_default_window_image();

    auto package = make_package_description(texts.version);
    if (!package)
        return package.error();

    auto permissions
        = std::make_shared<PermissionAuthority const>(build_permission_catalogue(), build_command_grants());

    ApplicationContext context;
    context.config = std::move(config);
    context.assets = std::move(owned_assets);
    context.default_window_image = std::move(window_image);
    context.package = std::move(package.value());
    context.permissions = std::move(permissions);
    return context;
}

}
