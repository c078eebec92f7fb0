#include "process_reaper.h"
#include "test_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vaxo::testing {
namespace {

    // What /proc/<pid>/stat tells of a process: its parent, its state and its start time, which tells a
    // process from a later one that got the same id.
    struct ProcessStat {
        pid_t parent = 0;
        char state = '?';
        unsigned long long start = 0;
    };

    std::optional<ProcessStat> stat_of(pid_t pid)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(in, line))
            return std::nullopt;
        // The name, in parentheses, may hold anything; the fields after its closing one are plain.
        auto const close = line.rfind(')');
        if (close == std::string::npos)
            return std::nullopt;
        std::istringstream fields(line.substr(close + 1));
        ProcessStat stat;
        std::string skipped;
        fields >> stat.state >> stat.parent;
        for (int field = 5; field < 22; ++field)
            fields >> skipped;
        fields >> stat.start;
        return stat;
    }

    std::string name_of(pid_t pid)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(in, name);
        return name;
    }

    // Every process below `root` by parent links, with its start time.
    std::map<pid_t, unsigned long long> descendants_of(pid_t root)
    {
        std::map<pid_t, ProcessStat> all;
        for (auto const& entry : std::filesystem::directory_iterator("/proc")) {
            char* end = nullptr;
            long const number = std::strtol(entry.path().filename().c_str(), &end, 10);
            if (*end != '\0' || number <= 0)
                continue;
            if (auto const stat = stat_of(static_cast<pid_t>(number)))
                all[static_cast<pid_t>(number)] = *stat;
        }
        std::map<pid_t, unsigned long long> found;
        std::vector<pid_t> parents { root };
        while (!parents.empty()) {
            pid_t const parent = parents.back();
            parents.pop_back();
            for (auto const& [pid, stat] : all) {
                if (stat.parent == parent && found.emplace(pid, stat.start).second)
                    parents.push_back(pid);
            }
        }
        return found;
    }

    // Gone: no such process, a zombie or one being collected, or another process that got the id since.
    bool gone(pid_t pid, unsigned long long start)
    {
        auto const stat = stat_of(pid);
        return !stat || stat->state == 'Z' || stat->state == 'X' || stat->start != start;
    }

    // Reads what the child writes to `fd` until it closes its end or `timeout` passes.
    std::string read_until_closed(int fd, std::chrono::milliseconds timeout)
    {
        std::string text;
        auto const deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            auto const left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return text;
            pollfd wait { fd, POLLIN, 0 };
            if (poll(&wait, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[512];
            ssize_t const count = read(fd, buffer, sizeof buffer);
            if (count == 0 || (count < 0 && errno != EINTR))
                return text;
            if (count > 0)
                text.append(buffer, static_cast<std::size_t>(count));
            if (text.find('\n') != std::string::npos)
                return text;
        }
    }

    // The part of a test process: a session with its page server, the real program with both pages
    // loaded, and a program that put a child of its own into a session of its own. Reports "ready
    // <session folder>" and waits to be killed, or "failed: <why>".
    [[noreturn]] void play_a_test_process(int report)
    {
        auto const say = [report](std::string const& text) {
            std::string const line = text + "\n";
            (void)!write(report, line.data(), line.size());
        };
        try {
            TestSession session;
            session.start_page_server();
            auto vaxo = session.launch_vaxo();
            for (char const* page : { "/", "/app.html" }) {
                auto const loaded = session.wait_for_report(
                    [page](auto const& r) { return r.value("event", "") == "loaded" && r.value("page", "") == page; },
                    vaxo.get());
                if (!loaded) {
                    say("failed: " + std::string(page) + " did not load: " + vaxo->stderr_text());
                    _exit(1);
                }
            }
            auto escaped = session.launch("/bin/sh", { "-c", "setsid sleep 3600 & echo $!; wait" });
            // Once its child runs "sleep": until then it may still be "setsid", before its exec.
            if (!TestSession::wait_until([&] {
                    auto const text = escaped->stdout_text();
                    return !text.empty() && name_of(static_cast<pid_t>(std::stol(text))) == "sleep";
                })) {
                say("failed: the shell did not start its child");
                _exit(1);
            }
            say("ready " + session.root().string());
            while (true)
                pause();
        } catch (std::exception const& error) {
            say(std::string("failed: ") + error.what());
        }
        _exit(1);
    }

    // Process ids wrap (at 32768 on many machines), and a test run with its browsers and its
    // helper programs goes round them in minutes. A process the harness started and saw end must
    // not take with it a later process that got the same id and leads a group of that number: another
    // test's display server, for one, launched as a group leader as this harness launches everything.
    TEST(Harness, AProcessThatEndedTakesNoLaterProcessThatGotItsIdWithIt)
    {
        TestSession session;
        auto ended = session.launch("/bin/true");
        ASSERT_EQ(ended->wait_for_exit(), 0);
        pid_t const id = ended->pid();

        // The later process answers each byte it is sent with the same byte.
        int line[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line), 0);
        auto const start_later = [&] {
            pid_t const pid = fork();
            if (pid == 0) {
                setpgid(0, 0);
                close(line[0]);
                char byte = 0;
                while (recv(line[1], &byte, 1, 0) == 1)
                    (void)!send(line[1], &byte, 1, MSG_NOSIGNAL);
                _exit(0);
            }
            if (pid > 0)
                setpgid(pid, pid);
            return pid;
        };

        // The machine hands out `id` next where this test may say so (root in its process-id
        // namespace). Another process may take it first, so a few tries: enough on a busy machine.
        constexpr int TRIES_FOR_THE_ID = 20;
        pid_t later = -1;
        for (int attempt = 1;; ++attempt) {
            std::ofstream next("/proc/sys/kernel/ns_last_pid");
            if (!(next << id - 1 << std::flush))
                GTEST_SKIP() << "this machine does not let the test choose the next process id";
            next.close();
            later = start_later();
            ASSERT_GT(later, 0);
            if (later == id || attempt == TRIES_FOR_THE_ID)
                break;
            kill(later, SIGKILL);
            waitpid(later, nullptr, 0);
        }
        close(line[1]);

        ended.reset();
        // A signal sent while the harness let go of `ended` comes before this byte, so a later
        // process it killed closes its end unanswered instead of answering.
        char byte = 'x';
        bool const answered = send(line[0], &byte, 1, MSG_NOSIGNAL) == 1 && recv(line[0], &byte, 1, 0) == 1;
        EXPECT_TRUE(answered) << "the later process " << later << " was killed with the ended one (" << id << ")";
        close(line[0]);
        waitpid(later, nullptr, 0);
    }

    TEST(Harness, EverythingATestProcessStartedDiesWithItWhenItIsKilled)
    {
        int report[2];
        ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
        pid_t const test_process = fork();
        ASSERT_GE(test_process, 0);
        if (test_process == 0) {
            close(report[0]);
            play_a_test_process(report[1]);
        }
        close(report[1]);
        std::string const line = read_until_closed(report[0], DEFAULT_WAIT);
        close(report[0]);
        auto const started = descendants_of(test_process);

        kill(test_process, SIGKILL);
        waitpid(test_process, nullptr, 0);
        ASSERT_TRUE(line.starts_with("ready ")) << line;
        std::filesystem::path const root = line.substr(6, line.find('\n') - 6);

        std::map<std::string, int> names;
        for (auto const& [pid, start] : started)
            ++names[name_of(pid)];
        EXPECT_TRUE(names.count("vaxo") && names.count("QtWebEngineProc") && names.count("python3")
            && names.count("sleep") && names.count("test_reaper"))
            << "processes found: " << ::testing::PrintToString(names);

        auto const all_gone = [&] {
            return std::all_of(started.begin(), started.end(),
                [](auto const& process) { return gone(process.first, process.second); });
        };
        TestSession::wait_until(all_gone, std::chrono::seconds(60));
        for (auto const& [pid, start] : started)
            EXPECT_TRUE(gone(pid, start)) << name_of(pid) << " (" << pid << ") outlived the test process";
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

}
}
