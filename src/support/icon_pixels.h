#pragma once

#include "support/result.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vaxo {

using MaskReader = std::function<Result<std::vector<std::uint8_t>>()>;

// Turns an icon's colour bitmap (4 bytes per pixel: blue, green, red, alpha) into red, green, blue,
// alpha. An icon whose alpha bytes are all 0 carries no transparency of its own: its alpha then
// comes from the mask (read only in that case; a black mask pixel is opaque), and a mask that
// cannot be read fails the whole image.
Result<std::vector<std::uint8_t>> icon_pixels_to_rgba(std::vector<std::uint8_t> colour, MaskReader const& read_mask);

}
