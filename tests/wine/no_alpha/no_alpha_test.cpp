#include "context/default_window_image.h"

#include <gtest/gtest.h>

namespace vaxo::context {

// This program's icon group 32512 has alpha bytes of 0 throughout: red on the left (opaque by the
// mask), blue on the right (transparent by the mask).
TEST(WindowsDefaultImage, TakesAlphaFromTheMaskAndTurnsPixelsIntoRgba)
{
    auto const image = load_default_window_image();
    ASSERT_TRUE(image);
    ASSERT_GE(image->width, 2u);
    auto const at = [&](std::uint32_t x, std::uint32_t y) { return &image->pixels[(y * image->width + x) * 4]; };
    std::uint8_t const* left = at(0, image->height / 2);
    std::uint8_t const* right = at(image->width - 1, image->height / 2);
    EXPECT_EQ(left[0], 255); // red first
    EXPECT_EQ(left[2], 0);
    EXPECT_EQ(left[3], 255);
    EXPECT_EQ(right[2], 255); // blue third
    EXPECT_EQ(right[0], 0);
    EXPECT_EQ(right[3], 0);
}

}
