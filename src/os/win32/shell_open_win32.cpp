#include "os/shell_open.h"

#include "os/fs.h"
#include "os/win32/wide_text.h"

#include <windows.h>

#include <shellapi.h>

namespace vaxo::os {

Status open_with_default_program(std::string const& target)
{
    std::wstring const wide = widen(target);
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof info;
    // No message box of the shell's own: the error goes back to whoever asked.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpFile = wide.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info))
        return make_error(os_error_text(static_cast<int>(GetLastError())));
    return {};
}

}
