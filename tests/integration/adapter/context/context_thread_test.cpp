#include "context/app_context.h"
#include "qt/default_window_image_qt.h"
#include "qt/qt_conversions.h"

#include <gtest/gtest.h>

namespace vaxo::context {
namespace {

    bool is_opaque(RgbaImage const& image, std::uint32_t x, std::uint32_t y)
    {
        return image.pixels[(y * image.width + x) * 4 + 3] == 0xFF;
    }

    TEST(DefaultWindowImage, IsTheProgramsOwnOrbAt32Pixels)
    {
        auto const image = platform::qt::load_default_window_image();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, 32u);
        EXPECT_EQ(image->height, 32u);
        ASSERT_EQ(image->pixels.size(), 4u * 32 * 32);
        // A round mark: transparent corners, an opaque middle, bluer than it is red.
        EXPECT_EQ(image->pixels[3], 0);
        EXPECT_EQ(image->pixels[(31 * 32 + 31) * 4 + 3], 0);
        EXPECT_TRUE(is_opaque(*image, 16, 16));
        auto const* centre = &image->pixels[(16 * 32 + 16) * 4];
        EXPECT_GT(centre[2], centre[0]);
    }

    TEST(ContextThread, BuildsTheContextWithThePlatformsParserAndImage)
    {
        ContextServices const services { platform::qt::parse_url, platform::qt::load_default_window_image };
        auto const built = build_app_context(AssetTable {}, services);
        ASSERT_TRUE(built) << built.message();
        EXPECT_EQ(built->config.frontend_url.scheme, "https");
        EXPECT_EQ(built->config.frontend_url.path, "/");
        EXPECT_EQ(built->config.frontend_url.text, compiled_in_texts().frontend_url);
        ASSERT_TRUE(built->default_window_image);
        EXPECT_EQ(built->default_window_image->width, 32u);
    }

}
}
