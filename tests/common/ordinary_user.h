#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

namespace vaxo::testing {

// The user and group "nobody" and "nogroup": ids that own nothing on the system.
inline constexpr uid_t ORDINARY_UID = 65534;
inline constexpr gid_t ORDINARY_GID = 65534;

// Runs `body` with an ordinary user's rights and returns what it returned. Permissions (a file
// made read-only, say) hold for an ordinary user only: root passes every such check, and the
// tests may run as root (CI does). As root, `owned` and everything in it are given to "nobody",
// and `body` runs in a child process that has become that user; its answer comes back through a
// pipe, or a text starting with "no ordinary user:" when the child could not become one. Otherwise
// it runs here. Call it while the test runs no other thread, as the child starts with this one
// only.
inline std::string as_ordinary_user(std::filesystem::path const& owned, std::function<std::string()> const& body)
{
    if (::geteuid() != 0)
        return body();
    if (::chown(owned.c_str(), ORDINARY_UID, ORDINARY_GID) != 0)
        return "no ordinary user: cannot give the folder away";
    for (auto const& entry : std::filesystem::recursive_directory_iterator(owned)) {
        if (::lchown(entry.path().c_str(), ORDINARY_UID, ORDINARY_GID) != 0)
            return "no ordinary user: cannot give " + entry.path().string() + " away";
    }
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return "no ordinary user: no pipe";
    pid_t const child = ::fork();
    if (child < 0) {
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        return "no ordinary user: cannot start a child";
    }
    if (child == 0) {
        ::close(pipe_ends[0]);
        std::string answer = "no ordinary user: cannot become one";
        if (::setgroups(0, nullptr) == 0 && ::setgid(ORDINARY_GID) == 0 && ::setuid(ORDINARY_UID) == 0
            && ::geteuid() == ORDINARY_UID)
            answer = body();
        std::size_t written = 0;
        while (written < answer.size()) {
            ssize_t const n = ::write(pipe_ends[1], answer.data() + written, answer.size() - written);
            if (n <= 0)
                break;
            written += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string answer;
    char chunk[4096];
    for (ssize_t n = 0; (n = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
        answer.append(chunk, static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return answer;
}

}
