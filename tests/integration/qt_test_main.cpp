// The integration tests' entry: a private HOME and XDG folders, an X display (Xvfb started here
// when none is given), no session bus, a stand-in opener, the web engine's test settings, then one
// QApplication for the run.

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

namespace {

std::filesystem::path use_private_home()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vaxo-qt-test-XXXXXX").string();
    char const* made = mkdtemp(pattern.data());
    if (!made)
        std::abort();
    std::filesystem::path const home(made);
    setenv("HOME", made, 1);
    for (auto const& [name, folder] :
        { std::pair { "XDG_DATA_HOME", ".local/share" }, std::pair { "XDG_CACHE_HOME", ".cache" },
            std::pair { "XDG_CONFIG_HOME", ".config" }, std::pair { "XDG_RUNTIME_DIR", "runtime" } }) {
        std::filesystem::create_directories(home / folder);
        setenv(name, (home / folder).c_str(), 1);
    }
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    return home;
}

// What the program hands to the system's opener lands in a log instead of a real program. Tests
// that want a session bus start their own.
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
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// Starts a private X server and returns its process id; the display number comes back through a
// pipe once the server is ready.
pid_t start_xvfb()
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    pid_t const child = fork();
    if (child == 0) {
        close(ready[0]);
        std::string const fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    char c = 0;
    while (read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (number.empty())
        return -1;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return child;
}

}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    std::filesystem::path const home = use_private_home();
    use_stand_in_opener(home);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    if (!getenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    pid_t xvfb = -1;
    if (!getenv("DISPLAY") || !*getenv("DISPLAY"))
        xvfb = start_xvfb();
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        result = RUN_ALL_TESTS();
    }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
