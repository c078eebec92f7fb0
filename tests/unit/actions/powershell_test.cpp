#include "actions/powershell.h"

#include "actions/action_threads.h"

#include "file_text.h"
#include "os/fs.h"
#include "powershell_standin.h"
#include "support/base64.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vaxo::actions {

using testing::StandinPowerShell;

namespace {

    std::vector<std::string> const FIXED_ARGUMENTS
        = { "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-EncodedCommand" };

}

TEST(PowerShellCommand, BuildsAHiddenEncodedCommandWithTheEnvironmentInOrder)
{
    auto const command = powershell_command("Get-Date", { { "VAXO_B", "2" }, { "VAXO_A", "1" } });
    EXPECT_EQ(command.program, "powershell.exe");
    ASSERT_EQ(command.args.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(command.args.begin(), command.args.begin() + 5), FIXED_ARGUMENTS);
    EXPECT_EQ(command.args[5], base64_encode(to_utf16le(std::string(SCRIPT_PREFIX) + "Get-Date")));
    EXPECT_EQ(command.creation_flags, os::CREATE_NO_WINDOW_FLAG);
    EXPECT_EQ(command.stdout_mode, os::Stdio::piped);
    EXPECT_EQ(command.stderr_mode, os::Stdio::piped);
    std::vector<os::EnvironmentEntry> const expected = { { "VAXO_B", "2" }, { "VAXO_A", "1" } };
    EXPECT_EQ(command.env, expected);
}

TEST(PowerShellCommand, PutsItsPrefixBeforeEveryScript)
{
    EXPECT_EQ(
        SCRIPT_PREFIX, "$ProgressPreference='SilentlyContinue'\n[Console]::OutputEncoding=[Text.Encoding]::UTF8\n");
}

TEST(PowerShellCommand, EncodesUtf16LittleEndianWithSurrogatePairs)
{
    auto const command = powershell_command("\xC3\xA9\xF0\x9F\x98\x80", {}); // é and U+1F600
    std::string bytes;
    for (char const c : SCRIPT_PREFIX) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    bytes += std::string("\xE9\x00\x3D\xD8\x00\xDE", 6);
    EXPECT_EQ(command.args[5], base64_encode(bytes));
}

TEST(PowerShellCommand, PadsTheEncodedArgumentByLength)
{
    // Each character of the prefix and the script is two bytes of UTF-16LE; every three bytes are
    // four characters of Base64 and a last one or two are padded to four. Scripts of four lengths in
    // a row meet every remainder.
    for (std::string const script : { "", "a", "ab", "abc" }) {
        SCOPED_TRACE(script);
        std::size_t const bytes = 2 * (SCRIPT_PREFIX.size() + script.size());
        auto const encoded = powershell_command(script, {}).args[5];
        EXPECT_EQ(encoded.size(), 4 * ((bytes + 2) / 3));
        auto const last = encoded.find_last_not_of('=');
        EXPECT_EQ(encoded.size() - 1 - last, (3 - bytes % 3) % 3);
    }
}

TEST(PowerShellCommand, ValuesNeverChangeTheCommandLine)
{
    auto const plain = powershell_command("Write-Output $env:VAXO_TEXT", { { "VAXO_TEXT", "x" } });
    auto const hostile = powershell_command(
        "Write-Output $env:VAXO_TEXT", { { "VAXO_TEXT", "\"; Remove-Item -Recurse C:\\ #\n$(whoami)" } });
    EXPECT_EQ(plain.args, hostile.args);
}

TEST(PowerShellStandin, RunsOnlyAnEncodedCommandThatDecodes)
{
    StandinPowerShell standin;
    standin.mode("echo-script");
    auto command = powershell_command("Write-Output 1", {});
    auto const decoded = os::run_process_output(command);
    ASSERT_TRUE(decoded) << decoded.message();
    EXPECT_EQ(decoded->status, 0);
    EXPECT_EQ(decoded->out, std::string(SCRIPT_PREFIX) + "Write-Output 1");

    // Status 65, as the stand-in promises, for a command that does not decode.
    struct Case {
        char const* name;
        std::string encoded;
    };
    Case const cases[] = {
        { "not whole groups", "V3J" },
        { "padding before the end", "Vw==VwA=" },
        { "outside the alphabet", "V_b-" },
        { "an odd number of bytes", base64_encode("abc") },
        { "a lone surrogate", base64_encode(std::string("\x00\xD8", 2)) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        command.args[5] = c.encoded;
        auto const refused = os::run_process_output(command);
        ASSERT_TRUE(refused) << refused.message();
        EXPECT_EQ(refused->status, 65);
        EXPECT_EQ(refused->out, "");
    }
}

TEST(PowerShellOutputText, TrimsDecodesAndJoinsOrDropsStandardError)
{
    struct Case {
        char const* name;
        std::string out;
        std::string err;
        std::string expected;
    };
    Case const cases[] = {
        { "CR LF trimmed", "word\r\n", "", "word" },
        { "error alone", "", "message\n", "message" },
        { "serialised errors dropped", "out", "#< CLIXML\r\n<Objs Version=\"1.1.0.1\"/>", "out" },
        { "short error joined", "out\r\n", "oops", "out\noops" },
        { "error that only mentions CLIXML", "out", " x #< CLIXML", "out\nx #< CLIXML" },
        { "invalid UTF-8 replaced", "a\xFF", "\xFE", "a\xEF\xBF\xBD\n\xEF\xBF\xBD" },
        { "both empty", " \n", "\t", "" },
        { "Unicode white space trimmed", "\xE2\x80\x83value\xC2\xA0", "", "value" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(powershell_output_text(c.out, c.err), c.expected);
    }
}

TEST(PowerShellDeadline, IsTheStartPlusTheSecondsGiven)
{
    using namespace std::chrono_literals;
    struct Case {
        std::uint64_t seconds;
        std::chrono::seconds after_start;
    };
    Case const cases[] = {
        { 0, 0s },
        { 1, 1s },
        { 30, 30s },
        { 3600, 1h },
        { LONGEST_WAIT_SECONDS, std::chrono::seconds(LONGEST_WAIT_SECONDS) },
        { LONGEST_WAIT_SECONDS + 1, std::chrono::seconds(LONGEST_WAIT_SECONDS) },
        { std::numeric_limits<std::uint64_t>::max(), std::chrono::seconds(LONGEST_WAIT_SECONDS) },
    };
    auto const start = std::chrono::steady_clock::time_point {} + 5h;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(powershell_deadline(start, c.seconds), start + c.after_start);
    }
}

// What PowerShell turns need: the gate that holds input back, and threads for turns that come later.
struct TurnsNeed {
    QuestionGate gate;
    ActionThreads threads;
};

class RunPowerShell : public ::testing::Test {
protected:
    ~RunPowerShell() override { need.threads.wait_until_idle(); }

    StandinPowerShell standin;
    TurnsNeed need;
    PowerShellSlots slots { need.gate, need.threads };
};

TEST_F(RunPowerShell, TheStandInReceivesTheWholeScript)
{
    standin.mode("echo-script");
    std::string const script = "Write-Output 'h\xC3\xA9llo \xF0\x9F\x98\x80'\r\n$x = \"`$(quoted)\"";
    auto const result = run_powershell(slots, script, {}, 20);
    ASSERT_TRUE(result) << result.message();
    EXPECT_EQ(*result, std::string(SCRIPT_PREFIX) + script);
}

TEST_F(RunPowerShell, EnvironmentValuesArriveExactly)
{
    standin.mode("echo-env");
    standin.set("STANDIN_VAR", "VAXO_TEXT");
    std::string const values[] = {
        "plain",
        "\"double\" and 'single' quotes",
        "line\nbreaks\r\nand a tab\there",
        "$(Remove-Item -Recurse C:\\); `n & | @{a=1} ; exit 1 # -EncodedCommand",
        "C:\\Users\\me\\ trailing backslash\\",
        "\x01\x02\x1F\x7F control bytes",
        "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80",
        "",
    };
    for (auto const& value : values) {
        SCOPED_TRACE(value);
        auto const result = run_powershell(slots, "Write-Output $env:VAXO_TEXT", { { "VAXO_TEXT", value } }, 20);
        ASSERT_TRUE(result) << result.message();
        EXPECT_EQ(*result, "[" + value + "]");
    }
}

TEST_F(RunPowerShell, ALaterPairReplacesAnEarlierOneAndTheInheritedValue)
{
    standin.mode("echo-env");
    standin.set("STANDIN_VAR", "VAXO_NAME");
    standin.set("VAXO_NAME", "inherited");
    auto const result = run_powershell(slots, "", { { "VAXO_NAME", "first" }, { "VAXO_NAME", "second" } }, 20);
    ASSERT_TRUE(result) << result.message();
    EXPECT_EQ(*result, "[second]");
}

TEST_F(RunPowerShell, JoinsOrDropsStandardErrorFromARealChild)
{
    standin.mode("write");
    struct Case {
        char const* out;
        char const* err;
        char const* expected;
    };
    Case const cases[] = {
        { "word\r\n", "", "word" },
        { "", "message\r\n", "message" },
        { "out\r\n", "#< CLIXML\r\n<Objs Version=\"1.1.0.1\"><S S=\"Error\">bad</S></Objs>", "out" },
        { "out", "oops", "out\noops" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.expected);
        standin.set("STANDIN_STDOUT", c.out);
        standin.set("STANDIN_STDERR", c.err);
        auto const result = run_powershell(slots, "", {}, 20);
        ASSERT_TRUE(result) << result.message();
        EXPECT_EQ(*result, c.expected);
    }
}

TEST_F(RunPowerShell, MegabytesOnBothStreamsNeverStall)
{
    standin.mode("flood");
    std::size_t const size = 4 << 20;
    standin.set("STANDIN_BYTES", std::to_string(size));
    auto const result = run_powershell(slots, "", {}, 60);
    ASSERT_TRUE(result) << result.message();
    EXPECT_EQ(*result, std::string(size, 'o') + "\n" + std::string(size, 'e'));
}

TEST_F(RunPowerShell, ATimeOutStopsTheWholeTree)
{
    standin.mode("hang");
    auto const pid_file = standin.root() / "pids";
    standin.set("STANDIN_PID_FILE", pid_file.string());
    // The time-out starts once the stand-in has started its grandchild: on a loaded machine, or an
    // instrumented build, starting can take longer than the second given, and a tree stopped
    // before it has grown shows nothing about its grandchild.
    auto started = os::spawn_process(powershell_command("Start-Sleep 3600", {}));
    ASSERT_TRUE(started) << started.message();
    auto const [child, grandchild] = testing::read_hang_pids(pid_file);
    ASSERT_GT(child, 0);
    ASSERT_GT(grandchild, 0);
    EXPECT_EQ(static_cast<std::uint32_t>(child), started->id());
    // A clock an hour behind puts the deadline in the past: the tree is stopped at once.
    auto const an_hour_behind = [] { return std::chrono::steady_clock::now() - std::chrono::hours(1); };
    auto const result = collect_powershell(std::move(*started), 1, os::spawn_thread, an_hour_behind);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.message(), "stopped after 1 seconds");
    EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(child); }));
    EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(grandchild); }));
}

TEST_F(RunPowerShell, AMissingProgramGivesTheSystemsText)
{
    standin.hide();
    auto const result = run_powershell(slots, "Get-Date", {}, 20);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.message(), "couldn't start PowerShell: " + os::os_error_text(ENOENT));
}

TEST_F(RunPowerShell, AWaiterThatCannotStartStopsTheChild)
{
    standin.mode("sleep");
    auto child = os::spawn_process(powershell_command("Start-Sleep 3600", {}));
    ASSERT_TRUE(child) << child.message();
    auto const process = child->process();
    auto const pid = static_cast<pid_t>(child->id());
    auto const refuse
        = [](std::function<void()>) -> Status { return make_error("Resource temporarily unavailable (os error 11)"); };
    auto const result = collect_powershell(std::move(*child), 20, refuse);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.message(), "couldn't wait for PowerShell: Resource temporarily unavailable (os error 11)");
    // Stopped and collected: nothing is left, and the stale handle reaches nobody.
    EXPECT_TRUE(testing::process_gone(pid));
    EXPECT_FALSE(os::stop_process_tree(*process));
}

TEST(PowerShellProcessLimit, IsTheMachinesProcessorsAtMostEight)
{
    std::size_t const processors = std::thread::hardware_concurrency();
    EXPECT_EQ(powershell_process_limit(), std::clamp<std::size_t>(processors, 1, 8));
    EXPECT_EQ(MAX_POWERSHELL_PROCESSES, 8u);
}

TEST(PowerShellSlots, TurnsAreHandedOutInTheOrderAsked)
{
    TurnsNeed need;
    PowerShellSlots slots(need.gate, need.threads, 1);
    std::mutex lock;
    std::vector<int> order;
    std::vector<std::thread> callers;
    {
        auto const held = slots.take();
        for (int id = 0; id < 5; ++id) {
            callers.emplace_back([&, id] {
                auto const turn = slots.take();
                std::lock_guard guard(lock);
                order.push_back(id);
            });
            // The next one asks only once this one waits.
            ASSERT_TRUE(testing::eventually([&] { return slots.waiting() == static_cast<std::size_t>(id) + 1; }));
        }
        EXPECT_EQ(slots.running(), 1u);
    }
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2, 3, 4 }));
    EXPECT_EQ(slots.running(), 0u);
}

TEST(PowerShellSlots, InputWaitsForTheQuestionsWhileOtherRunsGoAheadAndKeepsItsOrder)
{
    TurnsNeed need;
    std::mutex lock;
    std::vector<std::string> order;
    auto const log = [&](std::string const& what) {
        std::lock_guard guard(lock);
        order.push_back(what);
    };
    {
        PowerShellSlots slots(need.gate, need.threads, 1);
        {
            auto const question = need.gate.question();
            ASSERT_TRUE(question);
            ASSERT_TRUE(slots.run_input([&](InputTurn) { log("keys"); }));
            ASSERT_TRUE(slots.run_input([&](InputTurn) { log("type"); }));
            // Asked for after them, and needs no quiet screen: it goes ahead, on this thread, at once.
            ASSERT_TRUE(slots.run([&](PowerShellTurn) { log("info"); }));
            EXPECT_EQ(order, std::vector<std::string> { "info" });
            EXPECT_EQ(slots.waiting(), 2u);
            EXPECT_EQ(slots.running(), 0u) << "the waiting input holds a turn";
        }
        // The question answered, the input goes, in the order it came.
        ASSERT_TRUE(testing::eventually([&] { return slots.waiting() == 0 && slots.running() == 0; }));
        need.threads.wait_until_idle();
    }
    EXPECT_EQ(order, (std::vector<std::string> { "info", "keys", "type" }));
}

TEST(PowerShellSlots, WorkBeyondWhatMayWaitIsRefusedAndWhatRunsAtOnceNeverIs)
{
    TurnsNeed need;
    PowerShellSlots slots(need.gate, need.threads, 1, 2);
    std::atomic<int> ran { 0 };
    {
        auto const held = slots.take();
        // At the limit: two wait.
        EXPECT_TRUE(slots.run([&](PowerShellTurn) { ++ran; }));
        EXPECT_TRUE(slots.run_input([&](InputTurn) { ++ran; }));
        // One past it, of either kind: refused, and never run.
        EXPECT_FALSE(slots.run([&](PowerShellTurn) { ran += 100; }));
        EXPECT_FALSE(slots.run_input([&](InputTurn) { ran += 100; }));
        EXPECT_EQ(slots.waiting(), 2u);
    }
    ASSERT_TRUE(testing::eventually([&] { return ran == 2; }));
    // Nothing waits now: work runs at once however small the list.
    EXPECT_TRUE(slots.run([&](PowerShellTurn) { ++ran; }));
    EXPECT_EQ(ran.load(), 3);
    need.threads.wait_until_idle();
}

// Runs that stay alive after their output until the test lets them go, counting themselves.
class HeldRuns : public RunPowerShell {
protected:
    HeldRuns()
    {
        standin.mode("write");
        standin.set("STANDIN_STDOUT", "done");
        standin.set("STANDIN_COUNT", count_file().string());
        standin.set("STANDIN_HOLD", (standin.root() / "release").string());
    }

    ~HeldRuns() override
    {
        release();
        for (auto& run : m_runs)
            run.join();
    }

    std::filesystem::path count_file() const { return standin.root() / "count"; }
    testing::RunningCount count() const { return testing::read_running_count(count_file()); }
    void release() { testing::write_file(standin.root() / "release", "x"); }

    // Starts a run on a thread of its own; its outcome lands in results()[index].
    void start(PowerShellSlots& turns, std::uint64_t seconds)
    {
        std::size_t const index = m_runs.size();
        {
            std::lock_guard guard(m_lock);
            m_results.emplace_back();
        }
        m_runs.emplace_back([this, &turns, seconds, index] {
            auto result = run_powershell(turns, "", {}, seconds);
            std::lock_guard guard(m_lock);
            m_results[index] = result ? *result : "error: " + result.message();
        });
    }

    // Every run's outcome, once all have ended; the next runs start a new list.
    std::vector<std::string> results()
    {
        for (auto& run : m_runs)
            run.join();
        m_runs.clear();
        return std::exchange(m_results, {});
    }

private:
    std::mutex m_lock;
    std::vector<std::thread> m_runs;
    std::vector<std::string> m_results;
};

TEST_F(HeldRuns, AtMostTheLimitRunAtOnceAndTheOthersWaitTheirTurn)
{
    struct Case {
        std::size_t limit;
        std::size_t runs;
    };
    // At the limit, and one past it.
    Case const cases[] = { { 2, 2 }, { 2, 3 }, { 1, 2 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.runs) + " runs, limit " + std::to_string(c.limit));
        std::filesystem::remove(standin.root() / "release");
        std::filesystem::remove(count_file());
        PowerShellSlots turns(need.gate, need.threads, c.limit);
        for (std::size_t i = 0; i < c.runs; ++i)
            start(turns, 20);
        std::size_t const at_once = std::min(c.limit, c.runs);
        ASSERT_TRUE(testing::eventually([&] { return count().running == static_cast<long>(at_once); }));
        ASSERT_TRUE(testing::eventually([&] { return turns.waiting() == c.runs - at_once; }));
        EXPECT_EQ(turns.running(), at_once);
        release();
        EXPECT_EQ(results(), std::vector<std::string>(c.runs, "done"));
        EXPECT_EQ(count().most, static_cast<long>(at_once));
        EXPECT_EQ(count().running, 0);
    }
}

TEST_F(HeldRuns, ATimeOutStartsWhenTheRunStarts)
{
    PowerShellSlots turns(need.gate, need.threads, 1);
    start(turns, 20);
    ASSERT_TRUE(testing::eventually([&] { return count().running == 1; }));
    start(turns, 1);
    ASSERT_TRUE(testing::eventually([&] { return turns.waiting() == 1; }));
    // Longer than the waiting run's time-out: it has not started, so its second has not begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    release();
    EXPECT_EQ(results(), (std::vector<std::string> { "done", "done" }));
}

}
