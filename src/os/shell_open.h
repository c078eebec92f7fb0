#pragma once

#include "support/result.h"

#include <string>

namespace vaxo::os {

// Hands an address or a path to the program the user's system opens it with, and does not wait for
// that program. Fails with the system's error text ("… (os error N)") when the system cannot hand
// it on. Windows: the shell (ShellExecuteExW), on a thread that has COM initialised, such as the UI
// thread. Elsewhere: the desktop's opener, xdg-open, found on the search path.
Status open_with_default_program(std::string const& target);

}
