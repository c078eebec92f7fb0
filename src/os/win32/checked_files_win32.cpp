#include "os/checked_files.h"

#include "os/fs.h"
#include "os/program_formats.h"
#include "os/win32/file_handle.h"

#include <windows.h>

#include <string>

namespace vaxo::os {

namespace {

    using win32::Handle;
    using win32::last_error;
    using win32::SHARE_ALL;

    FileIdentity identity_of(BY_HANDLE_FILE_INFORMATION const& info)
    {
        return FileIdentity { info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow };
    }

    // A reparse point that stands for another name: a symbolic link or a junction. Other reparse
    // points (cloud placeholders, say) are the file itself. One that cannot be asked counts as a link.
    bool is_name_surrogate(HANDLE file)
    {
        FILE_ATTRIBUTE_TAG_INFO tag {};
        if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag))
            return true;
        return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(tag.ReparseTag);
    }

    Error not_a_file()
    {
        return make_error(NOT_A_FILE);
    }

    Error file_replaced()
    {
        return make_error(FILE_REPLACED);
    }

    // Windows refuses to write a read-only file, to its owner and to administrators alike; said here
    // too, so that it holds wherever the handle was granted (as on systems that emulate Windows).
    Status refuse_read_only(BY_HANDLE_FILE_INFORMATION const& info)
    {
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
            return make_error(os_error_text(ERROR_ACCESS_DENIED));
        return {};
    }

    struct OpenRequest {
        DWORD access = 0;
        DWORD share = SHARE_ALL;
        DWORD flags = 0; // FILE_FLAG_BACKUP_SEMANTICS to open a folder too
    };

    // Opens a checked path again without following a link or junction in its last name, and confirms
    // from the handle that it is the file that was checked.
    Status open_checked(
        CheckedPath const& checked, OpenRequest const& request, Handle& file, BY_HANDLE_FILE_INFORMATION& info)
    {
        auto const open = [&](DWORD flags) {
            file.reset(CreateFileW(
                checked.path.c_str(), request.access, request.share, nullptr, OPEN_EXISTING, flags, nullptr));
            return file.valid() && GetFileInformationByHandle(file.get(), &info);
        };
        if (!open(request.flags | FILE_FLAG_OPEN_REPARSE_POINT))
            return last_error();
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            if (is_name_surrogate(file.get()))
                return file_replaced();
            // Opened as such a file is meant to be; the identity below tells if it changed meanwhile.
            if (!open(request.flags))
                return last_error();
        }
        if (identity_of(info) != checked.identity)
            return file_replaced();
        return {};
    }

    Result<std::optional<char>> last_byte(HANDLE file)
    {
        LARGE_INTEGER size {};
        if (!GetFileSizeEx(file, &size))
            return last_error();
        if (size.QuadPart == 0)
            return std::optional<char>();
        LARGE_INTEGER position {};
        position.QuadPart = size.QuadPart - 1;
        char byte = 0;
        DWORD got = 0;
        if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN) || !ReadFile(file, &byte, 1, &got, nullptr))
            return last_error();
        return got == 1 ? std::optional(byte) : std::nullopt;
    }

}

Result<CheckedPath> resolve_checked_path(std::filesystem::path const& path)
{
    Handle file(INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION info {};
    if (auto found = win32::look_up(path, file, info); !found)
        return found.error();
    auto canonical = win32::final_path(file.get());
    if (!canonical)
        return canonical.error();
    return CheckedPath { std::move(canonical).value(), identity_of(info) };
}

Result<OpenKind> kind_for_opening(CheckedPath const& checked)
{
    Handle file(INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION info {};
    OpenRequest const request { .access = GENERIC_READ, .flags = FILE_FLAG_BACKUP_SEMANTICS };
    if (auto opened = open_checked(checked, request, file, info); !opened)
        return opened.error();
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return OpenKind::folder;
    if (GetFileType(file.get()) != FILE_TYPE_DISK)
        return OpenKind::other;
    // The shell runs a file by the kind its name gives, which the callers check; a program under an
    // innocent name is told by its content.
    auto const head = win32::read_up_to(file.get(), PROGRAM_HEAD_BYTES + 1);
    if (!head)
        return head.error();
    bool const whole = head->size() <= PROGRAM_HEAD_BYTES;
    if (may_be_program(std::string_view(*head).substr(0, PROGRAM_HEAD_BYTES), whole))
        return OpenKind::runs;
    return OpenKind::file;
}

Result<std::string> read_checked_file(CheckedPath const& checked, std::size_t limit)
{
    Handle file(INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION info {};
    if (auto opened = open_checked(checked, { .access = GENERIC_READ }, file, info); !opened)
        return opened.error();
    if (!win32::is_ordinary(file.get(), info))
        return not_a_file();
    return win32::read_up_to(file.get(), limit);
}

Status append_to_checked_file(CheckedPath const& checked, std::function<std::string(std::optional<char>)> const& tail)
{
    // Without FILE_WRITE_DATA every write lands at the end of the file; no one else writes to it
    // meanwhile.
    Handle file(INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION info {};
    OpenRequest const request { .access = GENERIC_READ | FILE_APPEND_DATA, .share = FILE_SHARE_READ };
    if (auto opened = open_checked(checked, request, file, info); !opened)
        return opened.error();
    if (!win32::is_ordinary(file.get(), info))
        return not_a_file();
    if (info.nNumberOfLinks > 1)
        return make_error(MORE_THAN_ONE_NAME);
    if (auto writable = refuse_read_only(info); !writable)
        return writable;
    auto const last = last_byte(file.get());
    if (!last)
        return last.error();
    if (!win32::write_all(file.get(), tail(*last)))
        return last_error();
    return {};
}

Status rewrite_checked_file(CheckedPath const& checked, std::string_view bytes)
{
    {
        // Opened for writing, though nothing is written through it: a file the user may not write, or
        // made read-only, is refused here as writing it in place would be, instead of being replaced.
        Handle file(INVALID_HANDLE_VALUE);
        BY_HANDLE_FILE_INFORMATION info {};
        if (auto opened = open_checked(checked, { .access = FILE_WRITE_DATA }, file, info); !opened)
            return opened.error();
        if (!win32::is_ordinary(file.get(), info))
            return not_a_file();
        if (auto writable = refuse_read_only(info); !writable)
            return writable;
    }
    return replace_file(checked.path, bytes);
}

}
