#pragma once

#include "platform/platform.h"
#include "shell/app_state.h"

#include <cstdint>

namespace vaxo::shell {

// The orb's two sizes, in logical pixels: small 40 x 40, big 380 x 440.
enum class OrbSize { small, big };

struct OrbPlacement {
    platform::PhysicalSize size;
    platform::PhysicalPosition position;
    bool operator==(OrbPlacement const&) const = default;
};

// The nearest whole number (halves away from zero) as a 32-bit integer: NaN gives 0 and values
// beyond the range give its ends.
std::int32_t round_to_int(double value);

// Where the orb goes on a monitor: its size scaled, its saved centre and top (or the top centre of
// the monitor) kept, clamped into the monitor rectangle with the right and bottom edges winning.
OrbPlacement orb_placement(platform::Monitor const& monitor, OrbSize size, OrbPosition saved);

// Sizes and places the orb on the monitor that holds it (the primary one when that is unknown);
// does nothing without any monitor. Window errors are dropped.
void place_orb(AppState& state, OrbSize size);

}
