#include "os/process.h"

#include "os/fs.h"
#include "powershell_standin.h"

#include <gtest/gtest.h>

namespace vaxo::os {

using testing::StandinPowerShell;

namespace {

    // The stand-in by its full path, with the command line it insists on and an empty script.
    ProcessCommand standin_command(StandinPowerShell const& standin)
    {
        return process_command(standin.program().string(),
            { "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-EncodedCommand", "" });
    }

    std::vector<std::string> all_lines(Child& child)
    {
        std::vector<std::string> lines;
        while (true) {
            auto line = read_pipe_line(child);
            EXPECT_TRUE(line) << line.message();
            if (!line || !*line)
                return lines;
            lines.push_back(**line);
        }
    }

}

TEST(MergeEnvironment, ExtraEntriesReplaceByNameInOrder)
{
    std::vector<EnvironmentEntry> const inherited
        = { { "Path", "C:\\Windows" }, { "HOME", "/home/me" }, { "vaxo_text", "old" } };
    struct Case {
        char const* name;
        NameCase name_case;
        std::vector<EnvironmentEntry> extra;
        std::vector<EnvironmentEntry> expected;
    };
    Case const cases[] = {
        { "case kept apart", NameCase::sensitive, { { "VAXO_TEXT", "new" } },
            { { "Path", "C:\\Windows" }, { "HOME", "/home/me" }, { "vaxo_text", "old" }, { "VAXO_TEXT", "new" } } },
        { "case ignored as on Windows", NameCase::insensitive, { { "VAXO_TEXT", "new" }, { "PATH", "D:\\" } },
            { { "HOME", "/home/me" }, { "VAXO_TEXT", "new" }, { "PATH", "D:\\" } } },
        { "a later pair wins", NameCase::insensitive, { { "VAXO_A", "1" }, { "Vaxo_A", "2" } },
            { { "Path", "C:\\Windows" }, { "HOME", "/home/me" }, { "vaxo_text", "old" }, { "Vaxo_A", "2" } } },
        { "non-ASCII names fold too", NameCase::insensitive,
            { { "\xC3\x89T\xC3\x89", "x" }, { "\xC3\xA9t\xC3\xA9", "y" } },
            { { "Path", "C:\\Windows" }, { "HOME", "/home/me" }, { "vaxo_text", "old" },
                { "\xC3\xA9t\xC3\xA9", "y" } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(merge_environment(inherited, c.extra, c.name_case), c.expected);
    }
}

TEST(QuoteWindowsArgument, GivesBackTheArgumentThroughTheRuntimesParser)
{
    struct Case {
        char const* argument;
        char const* quoted;
    };
    Case const cases[] = {
        { "/PID", "/PID" },
        { "", "\"\"" },
        { "two words", "\"two words\"" },
        { "say \"hi\"", "\"say \\\"hi\\\"\"" },
        { "C:\\Program Files\\", "\"C:\\Program Files\\\\\"" },
        { "a\\\\\"b", "\"a\\\\\\\\\\\"b\"" },
        { "C:\\plain\\path", "C:\\plain\\path" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(quote_windows_argument(c.argument), c.quoted);
    }
}

TEST(Process, ReadsLinesInPiecesWhateverTheirLength)
{
    StandinPowerShell standin;
    standin.mode("write");
    std::string const long_line(20000, 'x');
    standin.set("STANDIN_STDOUT", "one\r\ntwo\n\r\n" + long_line + "\nthree\r\r\nlast piece\r");
    auto child = spawn_process(standin_command(standin));
    ASSERT_TRUE(child) << child.message();
    std::vector<std::string> const expected = { "one", "two", "", long_line, "three\r", "last piece\r" };
    EXPECT_EQ(all_lines(*child), expected);
    EXPECT_TRUE(wait_process(*child));
}

TEST(Process, DiscardedStandardErrorNeverReachesThePipes)
{
    StandinPowerShell standin;
    standin.mode("write");
    standin.set("STANDIN_STDOUT", "out");
    standin.set("STANDIN_STDERR", "err");
    auto command = standin_command(standin);
    command.stderr_mode = Stdio::null;
    auto output = run_process_output(command);
    ASSERT_TRUE(output) << output.message();
    EXPECT_EQ(output->out, "out");
    EXPECT_EQ(output->err, "");
    EXPECT_EQ(output->status, 0);
}

TEST(Process, AStartThatFailsGivesTheSystemsText)
{
    StandinPowerShell standin;
    standin.hide();
    auto child = spawn_process(process_command("powershell.exe", {}));
    ASSERT_FALSE(child);
    EXPECT_EQ(child.message(), os_error_text(ENOENT));
}

TEST(Process, StoppingTheTreeReachesTheGrandchildAndNothingOnceCollected)
{
    StandinPowerShell standin;
    standin.mode("hang");
    auto const pid_file = standin.root() / "pids";
    standin.set("STANDIN_PID_FILE", pid_file.string());
    auto child = spawn_process(standin_command(standin));
    ASSERT_TRUE(child) << child.message();
    auto const [own, grandchild] = testing::read_hang_pids(pid_file);
    EXPECT_EQ(static_cast<std::uint32_t>(own), child->id());
    auto const process = child->process();
    EXPECT_TRUE(stop_process_tree(*process));
    EXPECT_TRUE(testing::process_gone(own));
    // The grandchild kept the pipes open; once it is gone too they reach their ends.
    auto output = wait_process_output(std::move(*child));
    EXPECT_TRUE(output) << output.message();
    EXPECT_TRUE(testing::eventually([&] { return testing::process_gone(grandchild); }));
    EXPECT_FALSE(stop_process_tree(*process));
}

TEST(SpawnProcess, RefusesACommandWithANulCharacter)
{
    struct Case {
        char const* name;
        ProcessCommand command;
        bool whole;
    };
    auto with_env = [](std::string name, std::string value) {
        auto command = process_command("true", {});
        command.env.emplace_back(std::move(name), std::move(value));
        return command;
    };
    Case const cases[] = {
        { "plain", with_env("VAXO_TEXT", "a=b \"c\"\n"), true },
        { "NUL in a value", with_env("VAXO_TEXT", std::string("a\0PATH=/tmp", 11)), false },
        { "NUL in a name", with_env(std::string("VAXO\0X", 6), "a"), false },
        { "= in a name", with_env("VAXO=X", "a"), false },
        { "NUL in an argument", process_command("true", { std::string("a\0b", 3) }), false },
        { "NUL in the program", process_command(std::string("true\0x", 6), {}), false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_whole_command(c.command), c.whole);
        auto child = spawn_process(c.command);
        if (c.whole) {
            ASSERT_TRUE(child) << child.message();
            EXPECT_TRUE(wait_process(*child));
            continue;
        }
        ASSERT_FALSE(child);
        EXPECT_EQ(child.message(), "Invalid argument (os error 22)");
    }
}

}
