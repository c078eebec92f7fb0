#include "os/fs.h"

#include "os/win32/file_handle.h"

#include <windows.h>

#include <string>

namespace vaxo::os {

namespace {

    using win32::Handle;
    using win32::last_error;
    using win32::SHARE_ALL;
    using win32::write_all;

    Error not_a_file()
    {
        return make_error(NOT_A_FILE);
    }

    bool is_ordinary(HANDLE file)
    {
        BY_HANDLE_FILE_INFORMATION info {};
        return GetFileInformationByHandle(file, &info) && win32::is_ordinary(file, info);
    }

    // A new temporary file beside the target, under a name no one else holds.
    HANDLE create_temporary(std::filesystem::path const& target, std::filesystem::path& temporary)
    {
        constexpr int ATTEMPTS = 16;
        HANDLE file = INVALID_HANDLE_VALUE;
        for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
            temporary = replace_temporary_path(target);
            file
                = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
                return file;
        }
        return file;
    }

    // ReplaceFileW keeps the replaced file's security, and its attributes are carried over too (not
    // every implementation of it keeps them); a file that does not exist yet is simply moved into
    // place.
    bool move_into_place(std::filesystem::path const& temporary, std::filesystem::path const& target)
    {
        constexpr DWORD KEPT = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
            | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        DWORD const old = GetFileAttributesW(target.c_str());
        if (old != INVALID_FILE_ATTRIBUTES && (old & KEPT) != 0)
            (void)SetFileAttributesW(temporary.c_str(), old & KEPT);
        if (ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return true;
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return false;
        return MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }

}

Status list_directory(
    std::filesystem::path const& folder, std::function<bool(NativeStringView, EntryKind)> const& visit)
{
    WIN32_FIND_DATAW data {};
    std::wstring const pattern = (folder / L"*").native();
    HANDLE const found = FindFirstFileExW(
        pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (found == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return {};
        return last_error();
    }
    do {
        std::wstring_view const name(data.cFileName);
        if (name == L"." || name == L"..")
            continue;
        // Links and junctions are name surrogates; other reparse points (cloud placeholders) are
        // ordinary folders or files to the walk.
        bool const surrogate = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
            && IsReparseTagNameSurrogate(data.dwReserved0);
        EntryKind kind = EntryKind::other;
        if (surrogate)
            kind = EntryKind::link;
        else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            kind = EntryKind::folder;
        if (!visit(name, kind))
            break;
    } while (FindNextFileW(found, &data));
    FindClose(found);
    return {};
}

Status create_folder_all(std::filesystem::path const& path)
{
    if (CreateDirectoryW(path.c_str(), nullptr))
        return {};
    DWORD code = GetLastError();
    if (code == ERROR_PATH_NOT_FOUND && path.has_relative_path() && path.parent_path() != path) {
        if (auto parent = create_folder_all(path.parent_path()); !parent)
            return parent;
        if (CreateDirectoryW(path.c_str(), nullptr))
            return {};
        code = GetLastError();
    }
    DWORD const attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {};
    return make_error(os_error_text(static_cast<int>(code)));
}

Result<FileMetadata> file_metadata(std::filesystem::path const& path)
{
    Handle file(INVALID_HANDLE_VALUE);
    BY_HANDLE_FILE_INFORMATION info {};
    if (auto found = win32::look_up(path, file, info); !found)
        return found.error();
    std::uint64_t const size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    bool const folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return FileMetadata { size, folder, !folder && GetFileType(file.get()) == FILE_TYPE_DISK };
}

Result<std::string> read_file_bytes(std::filesystem::path const& path, std::size_t limit)
{
    Handle const file(
        CreateFileW(path.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return last_error();
    if (!is_ordinary(file.get()))
        return not_a_file();
    return win32::read_up_to(file.get(), limit);
}

Status replace_file(std::filesystem::path const& path, std::string_view bytes)
{
    std::filesystem::path temporary;
    bool ok = false;
    {
        Handle const file(create_temporary(path, temporary));
        if (!file.valid())
            return last_error();
        ok = write_all(file.get(), bytes) && FlushFileBuffers(file.get());
    }
    if (ok && move_into_place(temporary, path))
        return {};
    Error error = last_error();
    DeleteFileW(temporary.c_str());
    return error;
}

Result<bool> create_new_file(std::filesystem::path const& path, std::string_view bytes)
{
    bool written = false;
    {
        Handle const file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            DWORD const code = GetLastError();
            if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
                return false;
            return make_error(os_error_text(static_cast<int>(code)));
        }
        written = write_all(file.get(), bytes);
    }
    if (written)
        return true;
    Error error = last_error();
    DeleteFileW(path.c_str());
    return error;
}

}
