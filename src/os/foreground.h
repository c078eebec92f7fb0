#pragma once

#include <cstdint>

namespace vaxo::os {

// Lets the process with this id take the foreground when it next asks. Windows refuses a
// background process that brings its own window forward unless the foreground process allowed
// it; elsewhere there is nothing to allow. Failures are ignored: the caller cannot act on them.
void allow_set_foreground(std::int64_t process_id);

}
