#pragma once

#include <cstdint>

// Places and sizes on the screens, in physical pixels.
namespace vaxo::platform {

struct PhysicalPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(PhysicalPosition const&) const = default;
};

struct PhysicalSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(PhysicalSize const&) const = default;
};

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(Rect const&) const = default;
};

struct Monitor {
    Rect rect;
    Rect work_area;
    double scale_factor = 1.0; // dots per inch / 96
};

}
