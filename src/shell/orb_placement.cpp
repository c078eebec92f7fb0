#include "shell/orb_placement.h"
#include "shell/window_labels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace vaxo::shell {

namespace {

    using Limits = std::numeric_limits<std::int32_t>;

    struct LogicalSize {
        double width;
        double height;
    };

    LogicalSize logical_size(OrbSize size)
    {
        if (size == OrbSize::big)
            return { 380, 440 };
        return { 40, 40 };
    }

    // The placement arithmetic is 32-bit; it runs in 64 bits and is pinned to the 32-bit range at the
    // end so that absurd monitor records cannot overflow.
    std::int32_t to_int32(std::int64_t value)
    {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, Limits::min(), Limits::max()));
    }

    std::int32_t clamp_into(std::int64_t start, std::int64_t low, std::int64_t high)
    {
        return to_int32(std::min(std::max(start, low), high));
    }

    std::optional<platform::Monitor> orb_monitor(platform::Windows& windows)
    {
        if (auto current = windows.current_monitor(ORB); current && *current)
            return **current;
        if (auto primary = windows.primary_monitor(); primary && *primary)
            return **primary;
        return std::nullopt;
    }

    OrbPosition saved_position(AppState& state)
    {
        std::lock_guard lock(state.orb_position_lock);
        return state.orb_position;
    }

}

std::int32_t round_to_int(double value)
{
    if (std::isnan(value))
        return 0;
    double const rounded = std::round(value);
    if (rounded <= static_cast<double>(Limits::min()))
        return Limits::min();
    if (rounded >= static_cast<double>(Limits::max()))
        return Limits::max();
    return static_cast<std::int32_t>(rounded);
}

OrbPlacement orb_placement(platform::Monitor const& monitor, OrbSize size, OrbPosition saved)
{
    auto const [lw, lh] = logical_size(size);
    double const scale = monitor.scale_factor;
    std::int64_t const w = round_to_int(lw * scale);
    std::int64_t const h = round_to_int(lh * scale);
    std::int64_t const top = round_to_int(4 * scale);

    std::int64_t const mx = monitor.rect.x;
    std::int64_t const my = monitor.rect.y;
    std::int64_t const mw = monitor.rect.width;
    std::int64_t const mh = monitor.rect.height;

    std::int64_t const x0 = saved.set ? saved.x : mx + mw / 2;
    std::int64_t const y0 = saved.set ? saved.y : my + top;

    return OrbPlacement {
        .size = { to_int32(w), to_int32(h) },
        .position = { clamp_into(x0 - w / 2, mx, mx + mw - w), clamp_into(y0, my, my + mh - h) },
    };
}

void place_orb(AppState& state, OrbSize size)
{
    auto const monitor = orb_monitor(state.windows);
    if (!monitor)
        return;
    // The lock is released before any window operation: a move made here comes back through
    // on_window_event, which takes the same lock.
    auto const placement = orb_placement(*monitor, size, saved_position(state));
    (void)state.windows.window_set_size(ORB, placement.size);
    (void)state.windows.window_set_position(ORB, placement.position);
}

}
