#pragma once

#include "support/rgba_image.h"

#include <optional>

namespace vaxo::platform::qt {

// The program's own image as pixels, for the application's default window image and the tray
// entry: on Windows the executable's icon group 32512 at the system's large-icon size, elsewhere
// the image embedded in the program at 32 x 32. None on any failure, and nothing is reported.
std::optional<RgbaImage> load_default_window_image();

}
