#include "context/app_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vaxo::context {
namespace {

    // Stands in for the platform's WHATWG parser: enough to see which text it was given.
    Result<platform::Url> fake_parse_url(std::string_view text)
    {
        auto const scheme_end = text.find("://");
        if (scheme_end == std::string_view::npos || scheme_end == 0)
            return make_error("invalid URL: " + std::string(text));
        auto const path_start = text.find('/', scheme_end + 3);
        platform::Url url;
        url.scheme = std::string(text.substr(0, scheme_end));
        url.host = std::string(text.substr(scheme_end + 3, path_start - scheme_end - 3));
        url.path = path_start == std::string_view::npos ? "/" : std::string(text.substr(path_start));
        url.text = std::string(text);
        return url;
    }

    RgbaImage small_image()
    {
        return { std::vector<std::uint8_t>(4 * 2 * 2, 0xAB), 2, 2 };
    }

    ContextServices services_with_image(std::optional<RgbaImage> image)
    {
        return { fake_parse_url, [image] { return image; } };
    }

    TEST(ApplicationContext, IsBuiltFromTheCompiledInConfiguration)
    {
        auto const built = build_app_context(AssetTable {}, services_with_image(small_image()));
        ASSERT_TRUE(built) << built.message();
        auto const& context = *built;

        EXPECT_EQ(context.config.display_name, "Vaxo");
        EXPECT_EQ(context.config.app_version, "1.0.5");
        EXPECT_EQ(context.config.app_identifier, "com.vaxobusiness.desktop");
        EXPECT_EQ(context.config.frontend_url.text, compiled_in_texts().frontend_url);
        EXPECT_EQ(context.config.frontend_url.scheme, "https");
        EXPECT_EQ(context.config.frontend_url.path, "/");
        EXPECT_EQ(context.config.bundle_images,
            (std::vector<std::string> {
                "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.ico" }));
        EXPECT_TRUE(context.config.declared_windows.empty());
        EXPECT_FALSE(context.config.tray_declared);
        EXPECT_FALSE(context.config.content_security_policy);
        EXPECT_TRUE(context.config.capabilities.empty());
        EXPECT_FALSE(context.config.freeze_prototype);
        EXPECT_FALSE(context.config.global_script_object);
        EXPECT_TRUE(context.config.plugin_settings.empty());

        EXPECT_EQ(context.package.name, "Vaxo");
        EXPECT_EQ(context.package.version, (SemanticVersion { 1, 0, 5, {}, {} }));
        EXPECT_EQ(context.package.authors, "");
        EXPECT_EQ(context.package.description, "Vaxo Business Assistant");
        EXPECT_EQ(context.package.package_name, "vaxo-desktop");

        ASSERT_TRUE(context.default_window_image);
        EXPECT_EQ(context.default_window_image->pixels, small_image().pixels);
        EXPECT_FALSE(context.tray_image);
        EXPECT_TRUE(context.app_image.empty());
        EXPECT_EQ(context.bridge_mode, PageBridgeMode::plain);
        EXPECT_TRUE(context.plugin_scripts.empty());

        ASSERT_TRUE(context.permissions);
        EXPECT_EQ(context.permissions->catalogue().size(), 12u);
        EXPECT_TRUE(context.permissions->grants().allowed_commands.empty());
    }

    TEST(ApplicationContext, ServesNoPageFromInsideTheProgram)
    {
        auto const built = build_app_context(AssetTable {}, services_with_image(std::nullopt));
        ASSERT_TRUE(built);
        ASSERT_TRUE(built->assets);
        auto const& assets = *built->assets;
        assets.setup();
        for (auto const* path : { "index.html", "/index.html", "/app.html", "", "/" }) {
            SCOPED_TRACE(path);
            EXPECT_FALSE(assets.get(path));
            EXPECT_TRUE(assets.csp_hashes(path).empty());
        }
        EXPECT_TRUE(assets.files().empty());
    }

    TEST(ApplicationContext, IsStillBuiltWithoutAWindowImage)
    {
        auto const built = build_app_context(AssetTable {}, services_with_image(std::nullopt));
        ASSERT_TRUE(built);
        EXPECT_FALSE(built->default_window_image);
    }

    TEST(ApplicationContext, FailsWhenTheFrontendAddressDoesNotParse)
    {
        int image_loads = 0;
        ContextServices const services {
            [](std::string_view text) -> Result<platform::Url> {
                return make_error("invalid URL: " + std::string(text));
            },
            [&] {
                ++image_loads;
                return std::optional<RgbaImage> {};
            },
        };
        auto const built = build_app_context(AssetTable {}, services);
        ASSERT_FALSE(built);
        EXPECT_NE(built.message().find(compiled_in_texts().frontend_url), std::string::npos);
        EXPECT_EQ(built.message().find('\n'), std::string::npos);
        EXPECT_EQ(image_loads, 0);
    }

    TEST(ApplicationContext, FailsWhenTheVersionDoesNotParse)
    {
        for (auto const* version : { "1.0", "01.0.5", "1.0.5-", "1.0.5 beta", "" }) {
            SCOPED_TRACE(version);
            ContextTexts const texts { compiled_in_texts().frontend_url, version };
            auto const built = build_app_context(AssetTable {}, services_with_image(small_image()), texts);
            ASSERT_FALSE(built);
            EXPECT_NE(built.message().find("version"), std::string::npos);
            EXPECT_EQ(built.message().find('\n'), std::string::npos);
        }
    }

}
}
