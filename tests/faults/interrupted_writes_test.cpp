// The program killed while it writes: a child process writes the state files and a user's files
// through the program's own code (interrupted_writer.cpp) and is killed at a random moment, again
// and again. Afterwards every file that is replaced whole holds exactly its old or its new content,
// and the file that is added to still holds everything it held before; what a kill leaves of a
// replacement is cleared at the next start.

#include "interrupted_writes.h"

#include "file_text.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <random>
#include <regex>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vaxo::testing {
namespace {

    using namespace interrupted;
    using namespace std::chrono_literals;

    constexpr int ROUNDS = 100;
    constexpr char const* JOURNAL_START = "journal start\r\n";

    // A long content shortened for a failure message.
    std::string shown(std::string const& text)
    {
        if (text.size() <= 80)
            return "\"" + text + "\"";
        return std::to_string(text.size()) + " bytes \"" + text.substr(0, 40) + "…" + text.substr(text.size() - 30)
            + "\"";
    }

    // When a round's writer is killed: at the n-th thing it does to the files (an open, a write, a
    // close, a rename; kills land right at the writes), or, when that is 0, a while after it has begun
    // its first step (kills land anywhere, in the flushing too).
    struct KillPoint {
        int file_events = 0;
        std::chrono::microseconds delay { 0 };
    };

    struct Step {
        bool done = false; // false: killed while the step was under way
        std::uint64_t number = 0;
    };

    // The temporaries of replacements cut short, in the folders where files are replaced whole.
    std::set<std::filesystem::path> replace_leftovers(std::vector<std::filesystem::path> const& folders)
    {
        std::regex const pattern(R"(\.vaxo-[0-9a-f]{8}\.tmp)");
        std::set<std::filesystem::path> found;
        for (auto const& folder : folders) {
            for (auto const& entry : std::filesystem::directory_iterator(folder)) {
                if (std::regex_match(entry.path().filename().string(), pattern))
                    found.insert(entry.path());
            }
        }
        return found;
    }

    // The writer's last log line, if it has written one.
    std::optional<Step> last_step(std::filesystem::path const& log)
    {
        std::istringstream lines(read_file(log));
        std::optional<Step> last;
        std::string word;
        std::uint64_t number = 0;
        while (lines >> word >> number)
            last = Step { word == "done", number };
        return last;
    }

    class InterruptedWrites : public ::testing::Test {
    protected:
        void SetUp() override
        {
            std::filesystem::create_directories(note().parent_path());
            std::filesystem::create_directories(app_data());
        }
        void TearDown() override
        {
            if (m_watch >= 0)
                ::close(m_watch);
            // What the kills left is the evidence of a failure.
            if (HasFailure())
                m_folder.keep();
        }

        std::filesystem::path app_data() const { return root / "appdata"; }
        std::filesystem::path orb_position() const { return app_data() / "orb-position.txt"; }
        std::filesystem::path pc_allowed() const { return app_data() / "pc-allowed.txt"; }
        std::filesystem::path note() const { return root / "home" / "Documents" / "Vaxo" / "notes.txt"; }
        std::filesystem::path journal() const { return root / "home" / "Documents" / "journal.txt"; }

        // Starts the writer at `first` and kills it at a point chosen by `when`.
        void run_and_kill(std::uint64_t first, KillPoint when)
        {
            auto const log = root / LOG_FILE;
            auto const before = last_step(log);
            auto const begun = [&] {
                auto const now = last_step(log);
                return now && (!before || now->number >= first);
            };
            // What the writer does to the files' folders, as it happens. Without a watch (the
            // user's watches may all be taken on a busy machine) the kill comes after a while instead.
            int const watch = file_events_watch();
            if (watch < 0)
                when.file_events = 0;

            std::string const folder = root.string();
            std::string const step = std::to_string(first);
            std::string const errors = (root / "writer-errors.txt").string();
            char* const argv[] = { const_cast<char*>(VAXO_INTERRUPTED_WRITER), const_cast<char*>(folder.c_str()),
                const_cast<char*>(step.c_str()), nullptr };
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(
                &actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            pid_t pid = 0;
            int const spawned = posix_spawn(&pid, VAXO_INTERRUPTED_WRITER, &actions, nullptr, argv, environ);
            posix_spawn_file_actions_destroy(&actions);
            ASSERT_EQ(spawned, 0);

            auto const give_up = std::chrono::steady_clock::now() + 120s;
            int status = 0;
            bool ended = false;
            auto const still_running = [&] {
                if (waitpid(pid, &status, WNOHANG) == pid)
                    ended = true;
                return !ended && std::chrono::steady_clock::now() < give_up;
            };
            if (when.file_events > 0) {
                // Counted from the first step on: what the start clears comes before it.
                while (!begun() && still_running())
                    std::this_thread::sleep_for(1ms);
                alignas(inotify_event) char stale[4096];
                while (::read(watch, stale, sizeof stale) > 0) { }
                int seen = 0;
                alignas(inotify_event) char events[4096];
                while (seen < when.file_events && still_running()) {
                    pollfd ready { watch, POLLIN, 0 };
                    if (poll(&ready, 1, 10) <= 0)
                        continue;
                    ssize_t const got = ::read(watch, events, sizeof events);
                    for (ssize_t at = 0; at < got && seen < when.file_events;) {
                        auto const* event = reinterpret_cast<inotify_event const*>(events + at);
                        ++seen;
                        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                    }
                }
            } else {
                while (!begun() && still_running())
                    std::this_thread::sleep_for(1ms);
                if (!ended)
                    std::this_thread::sleep_for(when.delay);
            }
            if (!ended) {
                kill(pid, SIGKILL);
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
            }
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "the writer ended by itself: " << read_file(errors);
            ASSERT_TRUE(begun()) << "the writer began no step";
        }

        // One watch on the files' folders for the whole test, emptied before each round; -1 when
        // none can be had.
        int file_events_watch()
        {
            if (m_watch < 0) {
                m_watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
                for (auto const& folder : { app_data(), note().parent_path(), journal().parent_path() }) {
                    if (m_watch >= 0
                        && inotify_add_watch(
                               m_watch, folder.c_str(), IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO)
                            < 0) {
                        ::close(m_watch);
                        m_watch = -1;
                    }
                }
            }
            alignas(inotify_event) char stale[4096];
            while (m_watch >= 0 && ::read(m_watch, stale, sizeof stale) > 0) { }
            return m_watch;
        }

        TempFolder m_folder { "vaxo-interrupted-" };
        std::filesystem::path const root = m_folder.path();

    private:
        int m_watch = -1;
    };

    TEST_F(InterruptedWrites, LeaveEachReplacedFileOldOrNewAndLoseNothingAppended)
    {
        write_file(orb_position(), orb_position_text(0));
        write_file(pc_allowed(), consent_text(0));
        write_file(note(), note_content(0));
        write_file(journal(), JOURNAL_START);

        unsigned const seed = std::random_device {}();
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // A step does about a dozen things to the files; a kill lands within the first few steps.
        std::bernoulli_distribution at_a_file_event(0.5);
        std::uniform_int_distribution<int> file_events(1, 40);
        std::uniform_int_distribution<int> delay(0, 60000);

        struct Files {
            std::string orb_position;
            std::string pc_allowed;
            std::string note;
        };
        auto const step_files = [](std::uint64_t step) {
            return Files { orb_position_text(step), consent_text(step), note_content(step) };
        };
        Files old_files = step_files(0);
        std::string old_journal = JOURNAL_START;
        std::uint64_t next = 1;
        bool killed_inside_a_step = false;
        std::set<std::filesystem::path> left_before;
        bool left_a_temporary = false;

        for (int round = 0; round < ROUNDS; ++round) {
            SCOPED_TRACE("round " + std::to_string(round) + ", first step " + std::to_string(next));
            ASSERT_NO_FATAL_FAILURE(run_and_kill(next,
                KillPoint {
                    at_a_file_event(random) ? file_events(random) : 0, std::chrono::microseconds(delay(random)) }));
            auto const last = last_step(root / LOG_FILE);
            ASSERT_TRUE(last);
            SCOPED_TRACE((last->done ? "killed after step " : "killed in step ") + std::to_string(last->number));
            killed_inside_a_step = killed_inside_a_step || !last->done;

            // Each start cleared what the kill before it left; names are never used twice.
            auto const left_now = replace_leftovers({ app_data(), note().parent_path() });
            for (auto const& path : left_before)
                EXPECT_FALSE(left_now.contains(path)) << path << " outlived a start";
            left_a_temporary = left_a_temporary || !left_now.empty();
            left_before = left_now;

            // Replaced whole: after a finished step its content, during a step the step's content or
            // the one before it (the previous step's, or what the round started with).
            Files const now { read_file(orb_position()), read_file(pc_allowed()), read_file(note()) };
            Files const newer = step_files(last->number);
            Files const older = last->number > next ? step_files(last->number - 1) : old_files;
            struct Check {
                char const* name;
                std::string const& now;
                std::string const& newer;
                std::string const& older;
            };
            Check const checks[] = {
                { "orb-position.txt", now.orb_position, newer.orb_position, older.orb_position },
                { "pc-allowed.txt", now.pc_allowed, newer.pc_allowed, older.pc_allowed },
                { "the note rewritten by write_file", now.note, newer.note, older.note },
            };
            for (auto const& check : checks) {
                SCOPED_TRACE(check.name);
                if (last->done) {
                    EXPECT_TRUE(check.now == check.newer) << shown(check.now) << " instead of " << shown(check.newer);
                } else {
                    EXPECT_TRUE(check.now == check.newer || check.now == check.older)
                        << shown(check.now) << " is neither " << shown(check.newer) << " nor " << shown(check.older);
                }
            }

            // Added to: everything it held before is still there, and a finished step's entry is whole
            // at its end.
            std::string const journal_now = read_file(journal());
            EXPECT_TRUE(journal_now.starts_with(old_journal))
                << "the journal lost text: " << shown(journal_now) << " after " << shown(old_journal);
            if (last->done) {
                EXPECT_TRUE(journal_now.ends_with(journal_entry_written(last->number))) << shown(journal_now);
            }
            if (HasFailure())
                return;

            old_files = now;
            old_journal = journal_now;
            next = last->number + 1;
        }
        EXPECT_TRUE(killed_inside_a_step) << "every kill fell between two steps";
        EXPECT_TRUE(left_a_temporary) << "no kill fell inside a replacement";
    }

}
}
