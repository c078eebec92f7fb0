#include "context/default_window_image.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace vaxo::context {

namespace {

std::uint32_t expected_size(int metric)
{
    int const value = GetSystemMetrics(metric);
    return value > 0 ? static_cast<std::uint32_t>(value) : 32;
}

std::uint8_t const* pixel(platform::RgbaImage const& image, std::uint32_t x, std::uint32_t y)
{
    return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

}

// This program carries the product's own resource script, so icon group 32512 is Vaxo's orb.
TEST(WindowsDefaultImage, LoadsTheProgramsIconAtTheSystemSize)
{
    auto const image = load_default_window_image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, expected_size(SM_CXICON));
    EXPECT_EQ(image->height, expected_size(SM_CYICON));
    ASSERT_EQ(image->pixels.size(), 4u * image->width * image->height);
    // A round mark: the corners are see-through, the centre is not.
    EXPECT_EQ(pixel(*image, 0, 0)[3], 0);
    EXPECT_EQ(pixel(*image, image->width - 1, image->height - 1)[3], 0);
    EXPECT_GT(pixel(*image, image->width / 2, image->height / 2)[3], 200);
}

}
