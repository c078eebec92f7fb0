#pragma once

#include <cstdint>
#include <vector>

namespace vaxo {

// Pixels as red, green, blue, alpha; rows top to bottom without gaps; 4 * width * height bytes.
// Both the port (window and tray images) and the OS layer (the icon resource) hand it over.
struct RgbaImage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

}
