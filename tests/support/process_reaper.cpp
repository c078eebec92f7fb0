#include "process_reaper.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace vaxo::testing {

namespace {

    std::string start_reaper()
    {
        std::string const value = std::to_string(getpid()) + "-"
            + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
        std::string entry = std::string(REAPER_MARK_VARIABLE) + "=" + value;

        // The test keeps the writing end for as long as it lives; it closes on exec, so no program the
        // test starts holds it. The second pipe tells whether the reaper's program could be started.
        int stand_by[2];
        int started[2];
        if (pipe2(stand_by, O_CLOEXEC) != 0)
            throw std::runtime_error("test reaper: pipe failed: " + std::string(std::strerror(errno)));
        if (pipe2(started, O_CLOEXEC) != 0)
            throw std::runtime_error("test reaper: pipe failed: " + std::string(std::strerror(errno)));
        std::string program = VAXO_TEST_REAPER;
        char* argv[] = { program.data(), entry.data(), nullptr };
        char* envp[] = { nullptr };

        pid_t const pid = fork();
        if (pid < 0)
            throw std::runtime_error("test reaper: fork failed: " + std::string(std::strerror(errno)));
        if (pid == 0) {
            // Nothing but the pipe and the null device: the reaper must hold neither the test runner's
            // output pipes (a runner would wait for it) nor anything else of the test's.
            int const null = open("/dev/null", O_RDWR);
            if (null < 0 || dup2(stand_by[0], STDIN_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0
                || dup2(null, STDERR_FILENO) < 0)
                _exit(127);
            if (started[1] != 3 && (dup2(started[1], 3) < 0 || fcntl(3, F_SETFD, FD_CLOEXEC) < 0))
                _exit(127);
            if (close_range(4, ~0U, 0) != 0) {
                for (int fd = 4; fd < 65536; ++fd)
                    close(fd);
            }
            // A group of its own: an interrupt from the terminal, sent to the test's group, leaves it be.
            setpgid(0, 0);
            execve(argv[0], argv, envp);
            int const error = errno;
            (void)!write(3, &error, sizeof error);
            _exit(127);
        }
        close(stand_by[0]);
        close(started[1]);
        int error = 0;
        ssize_t count = 0;
        do {
            count = read(started[0], &error, sizeof error);
        } while (count < 0 && errno == EINTR);
        close(started[0]);
        if (count > 0)
            throw std::runtime_error("test reaper: cannot run " + program + ": " + std::strerror(error));
        setenv(REAPER_MARK_VARIABLE, value.c_str(), 1);
        return entry;
    }

}

std::string arm_process_reaper()
{
    static std::string const entry = start_reaper();
    return entry;
}

}
