#pragma once

#include "os/fs.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

// What the POSIX file services share: a descriptor closed with its scope, opening and writing that
// go on after a signal, and the error of the last call.
namespace vaxo::os::posix {

inline Error last_error()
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
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// `folder` is a descriptor of a folder, or AT_FDCWD for a path as it is.
inline int open_retrying(int folder, char const* path, int flags, mode_t mode = 0)
{
    int fd = -1;
    do
        fd = ::openat(folder, path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

inline int open_retrying(char const* path, int flags, mode_t mode = 0)
{
    return open_retrying(AT_FDCWD, path, flags, mode);
}

inline bool write_all(int fd, std::string_view bytes)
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

// Up to `limit` bytes from where the descriptor stands; `expected` (the file's size, say) only
// sizes the buffer.
inline Result<std::string> read_up_to(int fd, std::size_t limit, std::size_t expected)
{
    std::string bytes;
    bytes.reserve(std::min(expected, limit));
    char chunk[65536];
    while (bytes.size() < limit) {
        std::size_t const wanted = std::min(sizeof chunk, limit - bytes.size());
        ssize_t const got = ::read(fd, chunk, wanted);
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

// replace_file's work inside an open folder: the new content goes to a temporary file there and
// then takes the place of `name`, with `mode` as its permissions (the process's default without).
Status replace_in_folder(int folder, std::string const& name, std::string_view bytes, std::optional<mode_t> mode);

}
