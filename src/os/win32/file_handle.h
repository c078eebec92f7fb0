#pragma once

#include "os/fs.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

// What the Windows file services share: a handle closed with its scope, the error of the last call,
// and the path the system keeps for an open handle.
namespace vaxo::os::win32 {

inline constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

inline Error last_error()
{
    return make_error(os_error_text(static_cast<int>(GetLastError())));
}

// Closes a handle when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~Handle()
    {
        if (valid())
            CloseHandle(m_handle);
    }
    Handle(Handle const&) = delete;
    Handle& operator=(Handle const&) = delete;
    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    void reset(HANDLE handle)
    {
        if (valid())
            CloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle;
};

// Opens what a path leads to, file or folder, links followed, to be asked about but not read or
// written, and what the system says of it.
inline Status look_up(std::filesystem::path const& path, Handle& file, BY_HANDLE_FILE_INFORMATION& info)
{
    file.reset(CreateFileW(path.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid() || !GetFileInformationByHandle(file.get(), &info))
        return last_error();
    return {};
}

// The full path of what a handle is open on, every link and junction resolved, in the
// extended-length form with the case the file system stores.
inline Result<std::filesystem::path> final_path(HANDLE file)
{
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD length
        = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length
            = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    }
    if (length == 0)
        return last_error();
    buffer.resize(length);
    return std::filesystem::path(buffer);
}

inline bool write_all(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD const chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// Only files on a disk: a pipe, a console or another device is never read or written.
inline bool is_ordinary(HANDLE file, BY_HANDLE_FILE_INFORMATION const& info)
{
    return GetFileType(file) == FILE_TYPE_DISK && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Up to `limit` bytes from where the handle stands.
inline Result<std::string> read_up_to(HANDLE file, std::size_t limit)
{
    std::string bytes;
    char chunk[65536];
    while (bytes.size() < limit) {
        DWORD const wanted = static_cast<DWORD>(std::min(sizeof chunk, limit - bytes.size()));
        DWORD got = 0;
        if (!ReadFile(file, chunk, wanted, &got, nullptr))
            return last_error();
        if (got == 0)
            break;
        bytes.append(chunk, got);
    }
    return bytes;
}

}
