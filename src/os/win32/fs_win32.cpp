#include "os/fs.h"
#include "os/win32/wide_text.h"

#include <windows.h>

#include <string>

namespace vaxo::platform {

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
    HANDLE const file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return make_error(os_error_text(static_cast<int>(GetLastError())));
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD length
        = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length
            = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    }
    DWORD const error = GetLastError();
    CloseHandle(file);
    if (length == 0)
        return make_error(os_error_text(static_cast<int>(error)));
    buffer.resize(length);
    return std::filesystem::path(buffer);
}

}
