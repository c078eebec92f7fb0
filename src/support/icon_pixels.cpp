#include "support/icon_pixels.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace vaxo {

namespace {

    constexpr std::size_t BYTES_PER_PIXEL = 4;
    constexpr std::size_t ALPHA = 3;

    bool has_own_alpha(std::vector<std::uint8_t> const& colour)
    {
        for (std::size_t i = ALPHA; i < colour.size(); i += BYTES_PER_PIXEL) {
            if (colour[i] != 0)
                return true;
        }
        return false;
    }

    void swap_red_and_blue(std::vector<std::uint8_t>& pixels)
    {
        for (std::size_t i = 0; i + BYTES_PER_PIXEL <= pixels.size(); i += BYTES_PER_PIXEL)
            std::swap(pixels[i], pixels[i + 2]);
    }

}

Result<std::vector<std::uint8_t>> icon_pixels_to_rgba(std::vector<std::uint8_t> colour, MaskReader const& read_mask)
{
    if (!has_own_alpha(colour)) {
        auto mask = read_mask();
        if (!mask)
            return mask.error();
        std::size_t const pixels = std::min(colour.size(), mask->size()) / BYTES_PER_PIXEL;
        for (std::size_t i = 0; i < pixels; ++i)
            colour[i * BYTES_PER_PIXEL + ALPHA] = (*mask)[i * BYTES_PER_PIXEL] == 0 ? 0xFF : 0x00;
    }
    swap_red_and_blue(colour);
    return colour;
}

}
