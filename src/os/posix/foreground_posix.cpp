#include "os/foreground.h"

namespace vaxo::platform {

void allow_set_foreground(std::int64_t) { }

}
