// The integration tests' entry: the process reaper, a private HOME and XDG folders, an X display
// (Xvfb started here when none is given), a private session bus, a stand-in opener, the web
// engine's test settings, then one QApplication for the run.

#include "process_reaper.h"
#include "qt/command_channel.h"
#include "temp_folder.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

void use_private_home(std::filesystem::path const& home)
{
    setenv("HOME", home.c_str(), 1);
    for (auto const& [name, folder] :
        { std::pair { "XDG_DATA_HOME", ".local/share" }, std::pair { "XDG_CACHE_HOME", ".cache" },
            std::pair { "XDG_CONFIG_HOME", ".config" }, std::pair { "XDG_RUNTIME_DIR", "runtime" } }) {
        std::filesystem::create_directories(home / folder);
        setenv(name, (home / folder).c_str(), 1);
    }
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
}

// What the program hands to the system's opener lands in a log instead of a real program.
void use_stand_in_opener(std::filesystem::path const& home)
{
    std::filesystem::path const bin = home / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$HOME/opened.log\"\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    std::string const path = bin.string() + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    setenv("PATH", path.c_str(), 1);
    unsetenv("BROWSER");
    unsetenv("DEFAULT_BROWSER");
}

// Runs a program with the write end of a pipe in place of "{fd}" in its arguments, and reads one
// line from the pipe: the display number or bus address that the program prints once ready.
pid_t start_with_ready_line(std::vector<std::string> arguments, std::string& line)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    for (std::string& argument : arguments) {
        if (auto const at = argument.find("{fd}"); at != std::string::npos)
            argument.replace(at, 4, std::to_string(ready[1]));
    }
    pid_t const child = fork();
    if (child == 0) {
        close(ready[0]);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(ready[1]);
    char c = 0;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(ready[0]);
    return line.empty() ? -1 : child;
}

// A session bus of the tests' own, with nothing on it that could be started, so that nothing
// reaches the user's desktop.
pid_t start_private_bus(std::filesystem::path const& home)
{
    std::filesystem::path const config = home / "bus.conf";
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:tmpdir=" << home.string()
                          << "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
                             "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n";
    std::string address;
    pid_t const bus = start_with_ready_line(
        { "dbus-daemon", "--nofork", "--config-file=" + config.string(), "--print-address={fd}" }, address);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus > 0 ? address.c_str() : "disabled:", 1);
    return bus;
}

void stop(pid_t child)
{
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}

// Starts a private X server; it prints its display number once it is ready.
pid_t start_xvfb()
{
    std::string number;
    pid_t const server = start_with_ready_line(
        { "Xvfb", "-displayfd", "{fd}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp" }, number);
    if (server > 0)
        setenv("DISPLAY", (":" + number).c_str(), 1);
    return server;
}
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    // First, so that the X server, the bus, the page server and the web engine's helpers all die
    // with this process, however it ends.
    vaxo::testing::arm_process_reaper();

    vaxo::testing::TempFolder const temp_folder("vaxo-qt-test-");
    std::filesystem::path const& home = temp_folder.path();
    use_private_home(home);
    use_stand_in_opener(home);
    pid_t const bus = start_private_bus(home);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    if (!getenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    pid_t xvfb = -1;
    if (!getenv("DISPLAY") || !*getenv("DISPLAY"))
        xvfb = start_xvfb();
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    int result = 0;
    {
        vaxo::platform::qt::register_command_scheme();
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        result = RUN_ALL_TESTS();
    }
    stop(xvfb);
    stop(bus);
    return result;
}
