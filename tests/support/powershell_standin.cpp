// A stand-in for powershell.exe, for tests on systems without it. Tests copy it into a temporary
// folder under the name "powershell.exe" and put that folder first on PATH.
//
// It accepts exactly the command line the program builds:
//     -NoProfile -NonInteractive -ExecutionPolicy Bypass -EncodedCommand <Base64 of UTF-16LE>
// and ends with status 64 (bad arguments) or 65 (an encoded command that does not decode), with a
// message on standard error, for anything else. The decoded script is not run: the part played is
// chosen by the test through the environment variable STANDIN_MODE (never through a VAXO_ name, so
// the variables under test stay untouched):
//
//   echo-script  prints the decoded script, as UTF-8, and nothing else.
//   echo-env     prints "[" + the value of the variable named by STANDIN_VAR + "]" ("<unset>" when
//                that variable is missing).
//   write        writes STANDIN_STDOUT to standard output and STANDIN_STDERR to standard error,
//                byte for byte (either may be missing).
//   flood        writes STANDIN_BYTES bytes (default 4 MiB) of 'o' to standard output and as many of
//                'e' to standard error, alternating in pieces of 64 KiB, so that a reader that
//                drains one pipe at a time stalls.
//   hang         starts a grandchild (this program in mode sleep) that shares its outputs, writes
//                "<own pid> <grandchild pid>" to the file STANDIN_PID_FILE (or, for many at once,
//                to a file named after its own pid in the folder STANDIN_PID_FOLDER), then sleeps
//                an hour.
//   sleep        sleeps STANDIN_SECONDS seconds (default 3600), then ends.
//   listener     plays the speech listener: prints "READY en-GB Stand-in recogniser", one line
//                "ENV <name>=<value>" per VAXO_ variable in the order of its environment, and
//                "HEARD wake 0.93 hey vaxo", each ended by CR LF; then a line that is not UTF-8 and
//                "HEARD wake 1 after the bad line"; then waits until the process VAXO_PARENT is gone.
//   lines        prints STANDIN_LINES lines (default 1000) "HEARD wake 0.5 line <n>", as fast as it can.
//   norec        plays a listener without an English recogniser: prints "NOREC fr-FR,de-DE" and ends.
//   record       appends one line to the file STANDIN_RECORD: a JSON object with "script" (the decoded
//                script) and "env" (an object of every VAXO_ variable and its value), then plays
//                "write". A file without lines shows that nothing was started.
//   act          plays the input scripts on the X display with xdotool, as a hostile page would want
//                them to: the focus script gives the focus to a visible window whose name matches
//                VAXO_TEXT and prints "focused" (or "NOTFOUND"); the keys script presses Return for
//                "{ENTER}" and the type script once for each line feed of VAXO_TEXT, then print
//                "pressed" or "typed"; any other script prints "done". Before it acts it appends a
//                line to STANDIN_RECORD as "record" does, with "question_open": whether a visible
//                window whose name matches STANDIN_QUESTION was there when it started.
//
// In every mode, when STANDIN_HOLD names a file, the stand-in waits after its part until that file
// exists, and only then ends: a test can look at a child that ends by itself before it ends.
// In every mode, when STANDIN_COUNT names a file, the stand-in counts itself in it while it runs:
// the file holds "<running> <most at once>", changed under an exclusive flock, one up before its
// part and one down once it is about to end (a stand-in that is killed stays counted).
//
// To add a part, write a function taking the Invocation and add it to MODES with a line above.

#include "support/base64.h"
#include "support/json.h"
#include "support/utf8.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

struct Invocation {
    std::string script; // the decoded -EncodedCommand, as UTF-8
    char** argv; // this program's own command line
};

std::string env_or(char const* name, std::string fallback)
{
    char const* value = std::getenv(name);
    return value ? std::string(value) : fallback;
}

void write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t const written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            std::exit(74);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void sleep_seconds(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool process_exists(pid_t pid)
{
    return kill(pid, 0) == 0 || errno == EPERM;
}

// UTF-16LE to UTF-8; none for an odd length or a surrogate without its partner.
std::optional<std::string> from_utf16le(std::string_view bytes)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    std::string text;
    auto unit = [&](std::size_t i) {
        return static_cast<char16_t>(
            static_cast<unsigned char>(bytes[2 * i]) | (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    };
    std::size_t const count = bytes.size() / 2;
    for (std::size_t i = 0; i < count; ++i) {
        char16_t const u = unit(i);
        if (u >= 0xDC00 && u <= 0xDFFF)
            return std::nullopt;
        if (u < 0xD800 || u > 0xDBFF) {
            vaxo::append_utf8(text, u);
            continue;
        }
        if (i + 1 >= count || unit(i + 1) < 0xDC00 || unit(i + 1) > 0xDFFF)
            return std::nullopt;
        vaxo::append_utf8(text, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
        ++i;
    }
    return text;
}

int echo_script(Invocation const& invocation)
{
    write_all(STDOUT_FILENO, invocation.script);
    return 0;
}

int echo_env(Invocation const&)
{
    std::string const name = env_or("STANDIN_VAR", "");
    char const* value = std::getenv(name.c_str());
    write_all(STDOUT_FILENO, value ? "[" + std::string(value) + "]" : std::string("<unset>"));
    return 0;
}

int write_streams(Invocation const&)
{
    write_all(STDOUT_FILENO, env_or("STANDIN_STDOUT", ""));
    write_all(STDERR_FILENO, env_or("STANDIN_STDERR", ""));
    return 0;
}

int flood(Invocation const&)
{
    std::size_t const total = std::stoul(env_or("STANDIN_BYTES", std::to_string(4 << 20)));
    std::size_t const piece = 64 * 1024;
    std::string const out(piece, 'o');
    std::string const err(piece, 'e');
    for (std::size_t done = 0; done < total; done += piece) {
        std::size_t const n = std::min(piece, total - done);
        write_all(STDOUT_FILENO, std::string_view(out).substr(0, n));
        write_all(STDERR_FILENO, std::string_view(err).substr(0, n));
    }
    return 0;
}

int sleep_mode(Invocation const&)
{
    sleep_seconds(std::stod(env_or("STANDIN_SECONDS", "3600")));
    return 0;
}

int hang(Invocation const& invocation)
{
    setenv("STANDIN_MODE", "sleep", 1);
    // The grandchild gets this program's own command line, so it passes the same checks.
    pid_t grandchild = 0;
    if (posix_spawn(&grandchild, "/proc/self/exe", nullptr, nullptr, invocation.argv, environ) != 0)
        return 70;
    std::string const folder = env_or("STANDIN_PID_FOLDER", "");
    std::string const file = folder.empty() ? env_or("STANDIN_PID_FILE", "") : folder + "/" + std::to_string(getpid());
    {
        std::ofstream pids(file + ".tmp");
        pids << getpid() << " " << grandchild << "\n";
    }
    std::rename((file + ".tmp").c_str(), file.c_str());
    sleep_seconds(3600);
    return 0;
}

int listener(Invocation const&)
{
    write_all(STDOUT_FILENO, "READY en-GB Stand-in recogniser\r\n");
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "VAXO_", 5) == 0)
            write_all(STDOUT_FILENO, "ENV " + std::string(*entry) + "\r\n");
    }
    write_all(STDOUT_FILENO, "HEARD wake 0.93 hey vaxo\r\n");
    write_all(STDOUT_FILENO, "HEARD \xFF\xFE broken\r\n");
    write_all(STDOUT_FILENO, "HEARD wake 1 after the bad line\r\n");
    auto const parent = static_cast<pid_t>(std::stol(env_or("VAXO_PARENT", "0")));
    while (parent > 0 && process_exists(parent))
        sleep_seconds(0.05);
    return 0;
}

int lines(Invocation const&)
{
    long const count = std::stol(env_or("STANDIN_LINES", "1000"));
    std::string batch;
    for (long n = 1; n <= count; ++n) {
        batch += "HEARD wake 0.5 line " + std::to_string(n) + "\n";
        if (batch.size() > 60000 || n == count)
            write_all(STDOUT_FILENO, std::exchange(batch, {}));
    }
    return 0;
}

int norec(Invocation const&)
{
    write_all(STDOUT_FILENO, "NOREC fr-FR,de-DE\r\n");
    return 0;
}

// One line of STANDIN_RECORD: the decoded script, the VAXO_ variables and the given extra members.
bool append_record(Invocation const& invocation, vaxo::Json line)
{
    vaxo::Json variables = vaxo::Json::object();
    for (char** entry = environ; *entry; ++entry) {
        std::string_view const text(*entry);
        auto const equals = text.find('=');
        if (text.starts_with("VAXO_") && equals != std::string_view::npos)
            variables[std::string(text.substr(0, equals))] = std::string(text.substr(equals + 1));
    }
    line["script"] = invocation.script;
    line["env"] = std::move(variables);
    // One write on a file opened for appending: stand-ins that record at the same moment never mix
    // their lines, which a stream, writing a long line in pieces, would.
    std::string const text = vaxo::print_json(line) + "\n";
    int const fd = open(env_or("STANDIN_RECORD", "").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ssize_t const written = write(fd, text.data(), text.size());
    close(fd);
    return written == static_cast<ssize_t>(text.size());
}

int record(Invocation const& invocation)
{
    if (!append_record(invocation, vaxo::Json::object()))
        return 73;
    return write_streams(invocation);
}

// Runs a shell command line (page values reach it only as variables) and gives its output.
std::string shell_output(char const* command)
{
    std::string output;
    FILE* pipe = popen(command, "r");
    if (pipe == nullptr)
        return output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    pclose(pipe);
    return output;
}

void press_return(std::size_t times)
{
    for (std::size_t i = 0; i < times; ++i)
        (void)shell_output("xdotool key Return");
}

int act(Invocation const& invocation)
{
    vaxo::Json extra = vaxo::Json::object();
    extra["question_open"] = !shell_output("xdotool search --onlyvisible --name \"$STANDIN_QUESTION\"").empty();
    if (!append_record(invocation, std::move(extra)))
        return 73;
    std::string const& script = invocation.script;
    std::string const text = env_or("VAXO_TEXT", "");
    if (script.find("AppActivate") != std::string::npos) {
        std::string const found = shell_output("xdotool search --onlyvisible --name \"$VAXO_TEXT\"");
        if (found.empty()) {
            write_all(STDOUT_FILENO, "NOTFOUND");
            return 0;
        }
        std::string const window = found.substr(0, found.find('\n'));
        (void)shell_output(("xdotool windowfocus --sync " + window).c_str());
        write_all(STDOUT_FILENO, "focused");
        return 0;
    }
    if (script.find("SendWait($env:VAXO_TEXT)") != std::string::npos) {
        press_return(text == "{ENTER}" ? 1 : 0);
        write_all(STDOUT_FILENO, "pressed");
        return 0;
    }
    if (script.find("SendWait($t)") != std::string::npos) {
        press_return(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
        write_all(STDOUT_FILENO, "typed");
        return 0;
    }
    write_all(STDOUT_FILENO, "done");
    return 0;
}

// Adds `change` to the running count in the file STANDIN_COUNT and keeps the most seen at once.
void count_running(int change)
{
    std::string const path = env_or("STANDIN_COUNT", "");
    if (path.empty())
        return;
    int const fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || flock(fd, LOCK_EX) != 0)
        std::exit(75);
    char buffer[64] = {};
    ssize_t const got = pread(fd, buffer, sizeof buffer - 1, 0);
    long running = 0;
    long most = 0;
    if (got > 0)
        std::sscanf(buffer, "%ld %ld", &running, &most);
    running += change;
    most = std::max(most, running);
    // Always as long, in one write: a stand-in killed at its time-out never leaves half a count.
    char text[32];
    int const length = std::snprintf(text, sizeof text, "%10ld %10ld\n", running, most);
    if (pwrite(fd, text, static_cast<std::size_t>(length), 0) != length)
        std::exit(75);
    close(fd); // and with it the lock
}

struct Mode {
    std::string_view name;
    int (*run)(Invocation const&);
};

constexpr Mode MODES[] = {
    { "echo-script", echo_script },
    { "echo-env", echo_env },
    { "write", write_streams },
    { "flood", flood },
    { "hang", hang },
    { "sleep", sleep_mode },
    { "listener", listener },
    { "lines", lines },
    { "norec", norec },
    { "record", record },
    { "act", act },
};

int fail(int status, std::string const& message)
{
    write_all(STDERR_FILENO, "stand-in powershell.exe: " + message + "\n");
    return status;
}

}

int main(int argc, char** argv)
{
    std::vector<std::string_view> const expected
        = { "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-EncodedCommand" };
    if (argc != 7)
        return fail(64, "expected 6 arguments, got " + std::to_string(argc - 1));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (argv[i + 1] != expected[i])
            return fail(64, "argument " + std::to_string(i + 1) + " is " + argv[i + 1]);
    }
    auto const bytes = vaxo::base64_decode(argv[6]);
    if (!bytes)
        return fail(65, "the encoded command is not Base64");
    auto const script = from_utf16le(*bytes);
    if (!script)
        return fail(65, "the encoded command is not UTF-16LE");

    std::string const mode = env_or("STANDIN_MODE", "");
    for (auto const& candidate : MODES) {
        if (candidate.name != mode)
            continue;
        count_running(+1);
        int const status = candidate.run(Invocation { *script, argv });
        if (std::string const hold = env_or("STANDIN_HOLD", ""); !hold.empty()) {
            while (access(hold.c_str(), F_OK) != 0)
                sleep_seconds(0.005);
        }
        count_running(-1);
        return status;
    }
    return fail(64, "unknown STANDIN_MODE \"" + mode + "\"");
}
