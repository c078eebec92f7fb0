#include "os/fs.h"

#include "os/win32/file_handle.h"
#include "os/win32/wide_text.h"

#include <windows.h>

#include <string>

namespace vaxo::os {

namespace {

    std::string system_message(DWORD code)
    {
        wchar_t* buffer = nullptr;
        DWORD const length = FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
            0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
        if (length == 0 || buffer == nullptr)
            return "Unknown error";
        std::wstring text(buffer, length);
        LocalFree(buffer);
        while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
            text.pop_back();
        return narrow(text);
    }

}

std::string os_error_text(int code)
{
    return system_message(static_cast<DWORD>(code)) + " (os error " + std::to_string(code) + ")";
}

std::string os_error_text(std::error_code const& error)
{
    if (error.category() == std::system_category())
        return os_error_text(error.value());
    return error.message();
}

Result<std::filesystem::path> canonicalize_path(std::filesystem::path const& path)
{
    win32::Handle const file(
        CreateFileW(path.c_str(), 0, win32::SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid())
        return win32::last_error();
    return win32::final_path(file.get());
}

}
