#include "os/foreground.h"

namespace vaxo::os {

void allow_set_foreground(std::int64_t) { }

}
