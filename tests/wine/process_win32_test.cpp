#include "os/process.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace vaxo::os {

namespace {

    // The child program is built beside this test program.
    std::string child_program()
    {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        return (std::filesystem::path(self).parent_path() / "vaxo_windows_child.exe").string();
    }

    ProcessOutput run_child(std::vector<std::string> args, std::vector<EnvironmentEntry> env = {})
    {
        auto command = process_command(child_program(), std::move(args));
        command.creation_flags = CREATE_NO_WINDOW_FLAG;
        command.env = std::move(env);
        auto output = run_process_output(command);
        EXPECT_TRUE(output) << (output ? "" : output.message());
        return output ? *output : ProcessOutput {};
    }

    bool process_running(DWORD id)
    {
        HANDLE const process = OpenProcess(SYNCHRONIZE, FALSE, id);
        if (process == nullptr)
            return false;
        bool const running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
        CloseHandle(process);
        return running;
    }

    bool wait_gone(DWORD id)
    {
        for (int i = 0; i < 100 && process_running(id); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return !process_running(id);
    }

    void terminate(DWORD id)
    {
        HANDLE const leftover = OpenProcess(PROCESS_TERMINATE, FALSE, id);
        if (leftover == nullptr)
            return;
        TerminateProcess(leftover, 1);
        CloseHandle(leftover);
    }

    // Wine's taskkill refuses "/T" as an unknown option and then stops nothing, not even the process
    // it names, where Windows' stops a lone process with "/T" as it would without. One lone child,
    // stopped with "/T" once, tells the two apart: what taskkill said where it refused, else empty.
    std::string const& taskkill_refusing_tree()
    {
        static std::string const refusal = [] {
            auto command = process_command(child_program(), { "sleep" });
            command.creation_flags = CREATE_NO_WINDOW_FLAG;
            auto lone = spawn_process(command);
            if (!lone)
                return std::string();
            auto kill = process_command("taskkill.exe", { "/PID", std::to_string(lone->id()), "/T", "/F" });
            kill.creation_flags = CREATE_NO_WINDOW_FLAG;
            auto const said = run_process_output(kill);
            bool const refused = said && said->status != 0 && process_running(lone->id());
            terminate(lone->id());
            (void)wait_process(*lone);
            if (!refused)
                return std::string();
            std::string const text = said->out + said->err;
            return text.substr(0, text.find_first_of("\r\n"));
        }();
        return refusal;
    }

}

TEST(WindowsProcess, MissingProgramGivesTheSystemsTextAndCode)
{
    auto const child = spawn_process(process_command("vaxo-no-such-program.exe", {}));
    ASSERT_FALSE(child);
    EXPECT_TRUE(child.message().ends_with(" (os error 2)")) << child.message();
}

TEST(WindowsProcess, ExtraVariablesReplaceInheritedOnesWhateverTheirCase)
{
    SetEnvironmentVariableW(L"VAXO_WINE_INHERITED", L"old");
    auto const output = run_child({ "env", "VAXO_WINE_INHERITED" },
        { { "vaxo_wine_inherited", "first" }, { "Vaxo_Wine_Inherited", "a \"quoted\" value; $(x)" } });
    EXPECT_EQ(output.out, "a \"quoted\" value; $(x) 1\n");
    SetEnvironmentVariableW(L"VAXO_WINE_INHERITED", nullptr);
}

TEST(WindowsProcess, ArgumentsArriveUnchanged)
{
    // The child echoes the variable named by its argument, so an argument with blanks, quotes and
    // backslashes has to survive the command line's quoting to find it.
    std::string const name = "VAXO odd \"name\\\\";
    auto const output = run_child({ "env", name }, {});
    EXPECT_EQ(output.out, "<unset> 0\n");
    auto const quoted = quote_windows_argument("a \"b\" c\\");
    EXPECT_EQ(quoted, "\"a \\\"b\\\" c\\\\\"");
}

TEST(WindowsProcess, BothPipesAreReadTogether)
{
    auto const output = run_child({ "flood", "4194304" });
    EXPECT_EQ(output.out.size(), 4194304u);
    EXPECT_EQ(output.err.size(), 4194304u);
}

TEST(WindowsProcess, HiddenChildrenHaveNoConsoleWindow)
{
    EXPECT_EQ(run_child({ "console" }).out, "no console\n");
}

TEST(WindowsProcess, StoppingATreeEndsTheChildAndItsChildren)
{
    if (auto const& refusal = taskkill_refusing_tree(); !refusal.empty())
        GTEST_SKIP() << "this system's taskkill cannot stop a tree (it refused \"/T\": " << refusal
                     << "); stopping a tree is tested on Linux with process groups";

    testing::TempFolder const temp_folder("vaxo-tree-");
    auto const id_file = temp_folder.path() / "grandchild.txt";
    auto command = process_command(child_program(), { "tree", id_file.string() });
    command.creation_flags = CREATE_NO_WINDOW_FLAG;
    auto child = spawn_process(command);
    ASSERT_TRUE(child) << child.message();

    DWORD grandchild = 0;
    for (int i = 0; i < 200 && grandchild == 0; ++i) {
        std::ifstream(id_file) >> grandchild;
        if (grandchild == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(grandchild, 0u);
    ASSERT_TRUE(process_running(grandchild));

    auto const process = child->process();
    DWORD const child_id = child->id();
    stop_process_tree(*process);
    bool const child_gone = wait_gone(child_id);
    bool const grandchild_gone = wait_gone(grandchild);
    // Whatever survived a failed stop goes, so that no process outlives the test.
    if (!grandchild_gone)
        terminate(grandchild);
    if (!child_gone)
        terminate(child_id);
    EXPECT_TRUE(child_gone);
    EXPECT_TRUE(grandchild_gone);
    EXPECT_TRUE(wait_process(*child));
}

TEST(WindowsProcess, AValueWithANulCharacterStartsNothing)
{
    // In the environment block the text after the NUL would be a variable of its own.
    auto command = process_command(child_program(), { "env", "VAXO_WINE_INJECTED" });
    command.env = { { "VAXO_WINE_VALUE", std::string("a\0VAXO_WINE_INJECTED=yes", 24) } };
    auto const child = spawn_process(command);
    ASSERT_FALSE(child);
    EXPECT_TRUE(child.message().ends_with(" (os error 87)")) << child.message();
}

}
