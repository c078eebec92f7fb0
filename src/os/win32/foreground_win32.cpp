#include "os/foreground.h"

#include <windows.h>

namespace vaxo::os {

void allow_set_foreground(std::int64_t process_id)
{
    // Without a known process, any process may take it: the hand-over is about to end this one.
    DWORD const target = process_id > 0 ? static_cast<DWORD>(process_id) : ASFW_ANY;
    AllowSetForegroundWindow(target);
}

}
