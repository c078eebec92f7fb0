#pragma once

#include "platform/image.h"
#include "support/result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vaxo::context {

// The program's own image as pixels, for the application's default window image and the tray
// entry. Implemented by the platform: on Windows from the executable's icon group 32512 at the
// system's large-icon size, elsewhere from the image embedded in the program at 32 x 32. Runs on
// the context thread; none on any failure, and nothing is reported.
std::optional<platform::RgbaImage> load_default_window_image();

using MaskReader = std::function<Result<std::vector<std::uint8_t>>()>;

// Turns an icon's colour bitmap (4 bytes per pixel: blue, green, red, alpha) into red, green, blue,
// alpha. An icon whose alpha bytes are all 0 carries no transparency of its own: its alpha then
// comes from the mask (read only in that case; a black mask pixel is opaque), and a mask that
// cannot be read fails the whole image.
Result<std::vector<std::uint8_t>> icon_pixels_to_rgba(std::vector<std::uint8_t> colour, MaskReader const& read_mask);

}
