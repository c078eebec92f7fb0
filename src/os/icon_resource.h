#pragma once

#include "support/rgba_image.h"

#include <optional>

namespace vaxo::os {

// Windows only: the executable's icon group 32512 at the system's large-icon size, as pixels.
// None on any failure, and nothing is reported: the caller goes on without an image.
std::optional<RgbaImage> load_icon_resource_image();

}
