#include "os/checked_files.h"

#include "os/desktop_launcher.h"
#include "os/fs.h"
#include "os/posix/descriptor.h"
#include "os/program_formats.h"

#include <algorithm>
#include <climits>
#include <string>

namespace vaxo::os {

namespace {

    using posix::Descriptor;
    using posix::last_error;
    using posix::open_retrying;

    FileIdentity identity_of(struct stat const& info)
    {
        return FileIdentity { static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino) };
    }

    // The name the system keeps for an open descriptor; none where /proc is not mounted.
    std::optional<std::filesystem::path> descriptor_path(int fd)
    {
        std::string const link = "/proc/self/fd/" + std::to_string(fd);
        std::string target(PATH_MAX, '\0');
        ssize_t const length = ::readlink(link.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
            return std::nullopt;
        target.resize(static_cast<std::size_t>(length));
        return std::filesystem::path(target);
    }

    Error file_replaced()
    {
        return make_error(FILE_REPLACED);
    }

    Error not_a_file()
    {
        return make_error(NOT_A_FILE);
    }

    // Opens `name` in `folder` (a descriptor, or AT_FDCWD for a path), a link in its last name
    // refused, and confirms from the descriptor that it is the checked file. Without waiting: a pipe
    // with no reader or writer, or a device, would otherwise hold the open.
    Status open_checked_at(
        int folder, char const* name, FileIdentity const& identity, int flags, Descriptor& fd, struct stat& info)
    {
        fd.reset(open_retrying(folder, name, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        if (!fd.valid() && errno == ELOOP)
            return file_replaced();
        // A pipe that no one reads cannot be opened for writing without waiting.
        if (!fd.valid() && errno == ENXIO)
            return not_a_file();
        if (!fd.valid())
            return last_error();
        if (::fstat(fd.get(), &info) != 0)
            return last_error();
        if (identity_of(info) != identity)
            return file_replaced();
        return {};
    }

    Status open_checked(CheckedPath const& checked, int flags, Descriptor& fd, struct stat& info)
    {
        return open_checked_at(AT_FDCWD, checked.path.c_str(), checked.identity, flags, fd, info);
    }

    // What `test` says of the first `limit` bytes of `head`, which holds one byte more when the file
    // goes on past them.
    bool told_by_head(std::string_view head, std::size_t limit, bool (*test)(std::string_view, bool))
    {
        return test(head.substr(0, limit), head.size() <= limit);
    }

    Result<std::optional<char>> last_byte(int fd, struct stat const& info)
    {
        if (info.st_size <= 0)
            return std::optional<char>();
        char byte = 0;
        ssize_t got = -1;
        do
            got = ::pread(fd, &byte, 1, info.st_size - 1);
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return last_error();
        return got == 1 ? std::optional(byte) : std::nullopt;
    }

}

Result<CheckedPath> resolve_checked_path(std::filesystem::path const& path)
{
    // O_PATH looks the file up, links followed, without opening what is there for reading: a pipe
    // or a device is not touched.
    Descriptor const fd(open_retrying(path.c_str(), O_PATH));
    if (!fd.valid())
        return last_error();
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0)
        return last_error();
    if (auto named = descriptor_path(fd.get()))
        return CheckedPath { std::move(*named), identity_of(info) };
    // Without /proc the path is resolved again, and must still lead to what the descriptor holds.
    auto canonical = canonicalize_path(path);
    if (!canonical)
        return canonical.error();
    struct stat again { };
    if (::lstat(canonical->c_str(), &again) != 0 || identity_of(again) != identity_of(info))
        return make_error(FILE_REPLACED);
    return CheckedPath { std::move(canonical).value(), identity_of(info) };
}

Result<OpenKind> kind_for_opening(CheckedPath const& checked)
{
    Descriptor fd(-1);
    struct stat info { };
    if (auto opened = open_checked(checked, O_RDONLY, fd, info); !opened)
        return opened.error();
    if (S_ISDIR(info.st_mode))
        return OpenKind::folder;
    if (!S_ISREG(info.st_mode))
        return OpenKind::other;
    if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
        return OpenKind::runs;
    // One byte more than either check reads tells whether its head is the whole file.
    std::size_t const head_bytes = std::max(PROGRAM_HEAD_BYTES, LAUNCHER_HEAD_BYTES);
    auto const head = posix::read_up_to(fd.get(), head_bytes + 1, static_cast<std::size_t>(info.st_size));
    if (!head)
        return head.error();
    if (told_by_head(*head, PROGRAM_HEAD_BYTES, may_be_program)
        || told_by_head(*head, LAUNCHER_HEAD_BYTES, may_be_desktop_launcher))
        return OpenKind::runs;
    return OpenKind::file;
}

Result<std::string> read_checked_file(CheckedPath const& checked, std::size_t limit)
{
    Descriptor fd(-1);
    struct stat info { };
    if (auto opened = open_checked(checked, O_RDONLY, fd, info); !opened)
        return opened.error();
    if (!S_ISREG(info.st_mode))
        return not_a_file();
    return posix::read_up_to(fd.get(), limit, static_cast<std::size_t>(info.st_size));
}

Status append_to_checked_file(CheckedPath const& checked, std::function<std::string(std::optional<char>)> const& tail)
{
    Descriptor fd(-1);
    struct stat info { };
    if (auto opened = open_checked(checked, O_RDWR | O_APPEND, fd, info); !opened)
        return opened.error();
    if (!S_ISREG(info.st_mode))
        return not_a_file();
    if (info.st_nlink > 1)
        return make_error(MORE_THAN_ONE_NAME);
    auto const last = last_byte(fd.get(), info);
    if (!last)
        return last.error();
    if (!posix::write_all(fd.get(), tail(*last)))
        return last_error();
    return {};
}

Status rewrite_checked_file(CheckedPath const& checked, std::string_view bytes)
{
    // The folder is held open, so the new content takes the file's place in the folder that held it
    // when it was confirmed, whatever becomes of the folder's own names meanwhile.
    Descriptor const folder(open_retrying(checked.path.parent_path().c_str(), O_RDONLY | O_DIRECTORY));
    if (!folder.valid())
        return last_error();
    std::string const name = checked.path.filename().string();
    // Opened for writing, though nothing is written through it: a file the user may not write is
    // refused here, as writing it in place would be, instead of being replaced.
    Descriptor fd(-1);
    struct stat info { };
    if (auto opened = open_checked_at(folder.get(), name.c_str(), checked.identity, O_WRONLY, fd, info); !opened)
        return opened.error();
    if (!S_ISREG(info.st_mode))
        return not_a_file();
    return posix::replace_in_folder(folder.get(), name, bytes, info.st_mode & 07777);
}

}
