#include "os/fs.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vaxo::platform {

namespace {

    Error last_error()
    {
        return make_error(os_error_text(errno));
    }

    // Closes a descriptor when it goes out of scope.
    class Descriptor {
    public:
        explicit Descriptor(int fd)
            : m_fd(fd)
        {
        }
        ~Descriptor()
        {
            if (m_fd >= 0)
                ::close(m_fd);
        }
        Descriptor(Descriptor const&) = delete;
        Descriptor& operator=(Descriptor const&) = delete;
        int get() const { return m_fd; }
        bool valid() const { return m_fd >= 0; }

    private:
        int m_fd;
    };

    struct CloseDir {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };

    int open_retrying(char const* path, int flags, mode_t mode = 0)
    {
        int fd = -1;
        do
            fd = ::open(path, flags | O_CLOEXEC, mode);
        while (fd < 0 && errno == EINTR);
        return fd;
    }

    bool write_all(int fd, std::string_view bytes)
    {
        while (!bytes.empty()) {
            ssize_t const written = ::write(fd, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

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
        return make_error(std::string(NOT_A_FILE));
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

    // A new temporary file beside the target, under a name no one else holds.
    int create_temporary(std::filesystem::path const& target, std::filesystem::path& temporary)
    {
        constexpr int ATTEMPTS = 16;
        int fd = -1;
        for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
            temporary = replace_temporary_path(target);
            fd = open_retrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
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
    std::string bytes;
    if (info.st_size > 0)
        bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), limit));
    char chunk[65536];
    while (bytes.size() < limit) {
        std::size_t const wanted = std::min(sizeof chunk, limit - bytes.size());
        ssize_t const got = ::read(fd.get(), chunk, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return last_error();
        if (got == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

Status replace_file(std::filesystem::path const& path, std::string_view bytes)
{
    struct stat old { };
    bool const had_old = ::stat(path.c_str(), &old) == 0;
    std::filesystem::path temporary;
    Descriptor const fd(create_temporary(path, temporary));
    if (!fd.valid())
        return last_error();
    // The new file keeps the old one's permissions, as rewriting it in place would.
    bool const ok = (!had_old || ::fchmod(fd.get(), old.st_mode & 07777) == 0) && write_all(fd.get(), bytes)
        && ::fsync(fd.get()) == 0 && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (ok)
        return {};
    Error error = last_error();
    ::unlink(temporary.c_str());
    return error;
}

Status append_to_file(std::filesystem::path const& path, std::function<std::string(std::optional<char>)> const& tail)
{
    Descriptor const fd(open_without_waiting(path.c_str(), O_RDWR | O_APPEND));
    if (!fd.valid())
        return last_error();
    struct stat info { };
    if (auto const ordinary = stat_ordinary_file(fd.get(), info); !ordinary)
        return ordinary.error();
    std::optional<char> last;
    if (info.st_size > 0) {
        char byte = 0;
        ssize_t got = -1;
        do
            got = ::pread(fd.get(), &byte, 1, info.st_size - 1);
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return last_error();
        if (got == 1)
            last = byte;
    }
    if (!write_all(fd.get(), tail(last)))
        return last_error();
    return {};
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
