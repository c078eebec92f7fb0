#include "os/fs.h"

#include "os/posix/descriptor.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vaxo::os {

namespace {

    using posix::Descriptor;
    using posix::last_error;
    using posix::open_retrying;
    using posix::write_all;

    struct CloseDir {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };

    EntryKind kind_from_mode(mode_t mode)
    {
        if (S_ISDIR(mode))
            return EntryKind::folder;
        if (S_ISLNK(mode))
            return EntryKind::link;
        return EntryKind::other;
    }

    // Opens without waiting: a pipe with no writer, or a device, would otherwise hold the open or the
    // first read for ever. The caller looks at what it got before reading.
    int open_without_waiting(char const* path, int flags)
    {
        return open_retrying(path, flags | O_NONBLOCK | O_NOCTTY);
    }

    Error not_a_file()
    {
        return make_error(NOT_A_FILE);
    }

    // What an opened descriptor is; refused unless it is an ordinary file, since a pipe or a device
    // could hold a read or a write for ever.
    Status stat_ordinary_file(int fd, struct stat& info)
    {
        if (::fstat(fd, &info) != 0)
            return last_error();
        if (!S_ISREG(info.st_mode))
            return not_a_file();
        return {};
    }

    // A new temporary file in the folder, under a name no one else holds.
    int create_temporary(int folder, std::string const& name, std::string& temporary)
    {
        constexpr int ATTEMPTS = 16;
        int fd = -1;
        for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
            temporary = replace_temporary_path(name).string();
            fd = open_retrying(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            if (fd >= 0 || errno != EEXIST)
                return fd;
        }
        return fd;
    }

}

Status list_directory(
    std::filesystem::path const& folder, std::function<bool(NativeStringView, EntryKind)> const& visit)
{
    std::unique_ptr<DIR, CloseDir> dir(::opendir(folder.c_str()));
    if (!dir)
        return last_error();
    int const dir_fd = ::dirfd(dir.get());
    while (dirent const* entry = ::readdir(dir.get())) {
        std::string_view const name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        EntryKind kind = EntryKind::other;
        if (entry->d_type == DT_DIR)
            kind = EntryKind::folder;
        else if (entry->d_type == DT_LNK)
            kind = EntryKind::link;
        else if (entry->d_type == DT_UNKNOWN) {
            // Some file systems leave the type out of the listing; only then is the entry asked.
            struct stat info { };
            if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            kind = kind_from_mode(info.st_mode);
        }
        if (!visit(name, kind))
            break;
    }
    return {};
}

Status create_folder_all(std::filesystem::path const& path)
{
    if (::mkdir(path.c_str(), 0777) == 0)
        return {};
    int code = errno;
    if (code == ENOENT && path.has_relative_path() && path.parent_path() != path) {
        if (auto parent = create_folder_all(path.parent_path()); !parent)
            return parent;
        if (::mkdir(path.c_str(), 0777) == 0)
            return {};
        code = errno;
    }
    struct stat info { };
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return {};
    return make_error(os_error_text(code));
}

Result<FileMetadata> file_metadata(std::filesystem::path const& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return last_error();
    return FileMetadata { static_cast<std::uint64_t>(info.st_size), S_ISDIR(info.st_mode), S_ISREG(info.st_mode) };
}

Result<std::string> read_file_bytes(std::filesystem::path const& path, std::size_t limit)
{
    Descriptor const fd(open_without_waiting(path.c_str(), O_RDONLY));
    if (!fd.valid())
        return last_error();
    struct stat info { };
    if (auto const ordinary = stat_ordinary_file(fd.get(), info); !ordinary)
        return ordinary.error();
    return posix::read_up_to(fd.get(), limit, static_cast<std::size_t>(info.st_size));
}

Status posix::replace_in_folder(int folder, std::string const& name, std::string_view bytes, std::optional<mode_t> mode)
{
    std::string temporary;
    Descriptor const fd(create_temporary(folder, name, temporary));
    if (!fd.valid())
        return last_error();
    bool const ok = (!mode || ::fchmod(fd.get(), *mode) == 0) && write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0
        && ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0;
    if (ok)
        return {};
    Error error = last_error();
    ::unlinkat(folder, temporary.c_str(), 0);
    return error;
}

Status replace_file(std::filesystem::path const& path, std::string_view bytes)
{
    // The new file keeps the old one's permissions, as rewriting it in place would.
    struct stat old { };
    std::optional<mode_t> mode;
    if (::stat(path.c_str(), &old) == 0)
        mode = old.st_mode & 07777;
    auto const parent = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    Descriptor const folder(open_retrying(parent.c_str(), O_RDONLY | O_DIRECTORY));
    if (!folder.valid())
        return last_error();
    return posix::replace_in_folder(folder.get(), path.filename().string(), bytes, mode);
}

Result<bool> create_new_file(std::filesystem::path const& path, std::string_view bytes)
{
    Descriptor const fd(open_retrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
    if (!fd.valid() && errno == EEXIST)
        return false;
    if (!fd.valid())
        return last_error();
    if (write_all(fd.get(), bytes))
        return true;
    // The file was made by this call alone, so a half-written one is taken away again.
    Error error = last_error();
    ::unlink(path.c_str());
    return error;
}

}
