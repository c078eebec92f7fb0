#include "support/icon_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vaxo {
namespace {

    using Bytes = std::vector<std::uint8_t>;

    struct MaskCase {
        char const* name;
        Bytes colour; // blue, green, red, alpha
        Bytes mask;
        Bytes expected; // red, green, blue, alpha
    };

    TEST(IconPixels, TakeAlphaFromTheMaskWhenNoPixelHasAlpha)
    {
        MaskCase const cases[] = {
            { "black mask pixels are opaque, others transparent", { 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0 },
                { 0, 0, 0, 0, 255, 255, 255, 0, 1, 0, 0, 0 }, { 3, 2, 1, 255, 6, 5, 4, 0, 9, 8, 7, 0 } },
            { "only byte 0 of a mask pixel counts", { 1, 2, 3, 0, 4, 5, 6, 0 }, { 0, 255, 255, 255, 9, 0, 0, 0 },
                { 3, 2, 1, 255, 6, 5, 4, 0 } },
            { "a shorter mask changes only the pixels it covers", { 1, 2, 3, 0, 4, 5, 6, 0 }, { 0, 0, 0, 0 },
                { 3, 2, 1, 255, 6, 5, 4, 0 } },
            { "a longer mask is read only as far as the colour goes", { 1, 2, 3, 0 }, { 0, 0, 0, 0, 0, 0, 0, 0 },
                { 3, 2, 1, 255 } },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
            int mask_reads = 0;
            auto const pixels = icon_pixels_to_rgba(c.colour, [&]() -> Result<Bytes> {
                ++mask_reads;
                return c.mask;
            });
            ASSERT_TRUE(pixels);
            EXPECT_EQ(*pixels, c.expected);
            EXPECT_EQ(mask_reads, 1);
        }
    }

    TEST(IconPixels, KeepTheirOwnAlphaWhenAnyPixelHasItAndNeverReadTheMask)
    {
        Bytes const colour = { 10, 20, 30, 0, 40, 50, 60, 1, 70, 80, 90, 0 };
        int mask_reads = 0;
        auto const pixels = icon_pixels_to_rgba(colour, [&]() -> Result<Bytes> {
            ++mask_reads;
            return Bytes(12, 0);
        });
        ASSERT_TRUE(pixels);
        EXPECT_EQ(*pixels, (Bytes { 30, 20, 10, 0, 60, 50, 40, 1, 90, 80, 70, 0 }));
        EXPECT_EQ(mask_reads, 0);
    }

    TEST(IconPixels, FailWhenTheNeededMaskCannotBeRead)
    {
        auto const pixels = icon_pixels_to_rgba(
            Bytes(16, 0), []() -> Result<Bytes> { return make_error("GetDIBits copied 0 of 2 scan lines"); });
        ASSERT_FALSE(pixels);
        EXPECT_EQ(pixels.message(), "GetDIBits copied 0 of 2 scan lines");
    }

}
}
