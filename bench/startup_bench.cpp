// Start-up and memory of the real program against the baseline (baseline_browser: plain Qt
// WebEngine, two views in one profile on the same two pages), on the local HTTPS page of the tests.
//
// Each launch runs in a test session of its own (temporary HOME with the test authority trusted,
// its own network namespace and page server). The served pages report their own load event, with
// the time the page itself read, to the page server; the orb counts as shown once its X window is
// viewable. Times run from just before the program is started. Memory is the proportional set size
// (Pss of /proc/<pid>/smaps_rollup) summed over the program and all its descendants (the web
// engine's zygote, renderers, GPU and utility processes), read a moment after both pages loaded.
//
//   startup_bench [--runs N] [--sweep] [--detail]
//
// Without options: N (5) launches of each program with a fresh HOME each, then N with a warm
// profile (one HOME, after one launch that is not counted), launches of the two programs taking
// turns. --sweep instead measures both programs (fresh HOME) under several engine flag sets given
// through QTWEBENGINE_CHROMIUM_FLAGS. --detail prints every launch and its processes.

#include "proc_accounting.h"
#include "test_session.h"
#include "x11_windows.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using vaxo::bench::load_average;
using vaxo::testing::TestSession;
namespace fs = std::filesystem;

// Both pages report their load event with the time the page read then (milliseconds since the
// epoch, as the launch time below).
constexpr char const* BENCH_PAGE = R"(<!doctype html>
<meta charset="utf-8">
<h1>Vaxo start-up benchmark</h1>
<script>
addEventListener("load", () => {
    const at = performance.timeOrigin + performance.now();
    fetch("/report", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ event: "bench-load", page: location.pathname, at }),
    });
});
</script>
)";

constexpr auto LAUNCH_TIMEOUT = 120s;
// After both pages have loaded, before the memory is read: the engine is still settling then.
constexpr auto SETTLE = 1500ms;

enum class Program { vaxo, baseline };

char const* name_of(Program program)
{
    return program == Program::vaxo ? "vaxo" : "baseline";
}

struct Launch {
    double main_loaded = NAN; // ms from the launch
    double orb_loaded = NAN;
    double orb_shown = NAN;
    double pss_mb = NAN;
    // The resident pages of the whole tree, each counted once however many of its processes map
    // it: what Pss sums to when no process outside the tree shares the engine's pages. Pss alone
    // drops when other web-engine programs run on the machine at the same time.
    double resident_mb = NAN;
    int neighbours = 0; // web-engine processes of other programs running meanwhile
    // Processor time (user and system) of the whole tree when the memory is read: the work the
    // start-up took, which a loaded machine stretches far less than the wall-clock times.
    double cpu_ms = NAN;
    int processes = 0;
    std::string breakdown; // Pss by process kind
};

double epoch_ms(std::chrono::system_clock::time_point at)
{
    return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count();
}

void measure_memory(pid_t root, Launch& launch)
{
    auto const account = vaxo::bench::account_process_tree(root);
    launch.pss_mb = account.pss_mb;
    launch.resident_mb = account.resident_mb;
    launch.neighbours = account.neighbours;
    launch.cpu_ms = account.cpu_ms;
    launch.processes = account.processes;
    launch.breakdown = account.breakdown;
}

// The load times of the main page ("/") and the orb's page ("/app.html") reported since `since`.
void read_loads(TestSession const& session, std::size_t since, double launched_at, Launch& launch)
{
    auto const reports = session.reports();
    for (std::size_t i = since; i < reports.size(); ++i) {
        auto const& report = reports[i];
        if (report.value("event", "") != "bench-load")
            continue;
        double const at = report.value("at", 0.0) - launched_at;
        std::string const page = report.value("page", "");
        if (page == "/" && std::isnan(launch.main_loaded))
            launch.main_loaded = at;
        if (page == "/app.html" && std::isnan(launch.orb_loaded))
            launch.orb_loaded = at;
    }
}

std::optional<Launch> launch_once(TestSession& session, vaxo::testing::X11Display& display, Program program)
{
    std::size_t const reports_before = session.reports().size();
    auto const start = std::chrono::system_clock::now();
    auto process = program == Program::vaxo ? session.launch_vaxo()
                                            : session.launch(VAXO_BASELINE_BROWSER, { session.frontend_url() });
    std::string const orb_title = program == Program::vaxo ? "Vaxo orb" : "Baseline orb";
    Launch launch;
    auto const deadline = std::chrono::steady_clock::now() + LAUNCH_TIMEOUT;
    std::optional<vaxo::testing::WindowId> orb;
    int polls = 0;
    while (std::isnan(launch.main_loaded) || std::isnan(launch.orb_loaded) || std::isnan(launch.orb_shown)) {
        if (std::chrono::steady_clock::now() > deadline || !process->running()) {
            std::fprintf(stderr, "%s did not load both pages and show the orb:\n%s\n", name_of(program),
                process->stderr_text().c_str());
            return std::nullopt;
        }
        if (std::isnan(launch.orb_shown)) {
            if (!orb)
                orb = display.find_window(process->pid(), orb_title);
            if (orb) {
                auto const state = display.state(*orb);
                if (state && state->viewable)
                    launch.orb_shown = epoch_ms(std::chrono::system_clock::now()) - epoch_ms(start);
            }
        }
        // The reports file is read less often than the window is looked at.
        if (++polls % 4 == 0)
            read_loads(session, reports_before, epoch_ms(start), launch);
        std::this_thread::sleep_for(2ms);
    }
    std::this_thread::sleep_for(SETTLE);
    measure_memory(process->pid(), launch);
    process->terminate();
    return launch;
}

double median(std::vector<double> values)
{
    std::erase_if(values, [](double v) { return std::isnan(v); });
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    auto const middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Series {
    std::vector<Launch> launches;

    double median_of(double Launch::*field) const
    {
        std::vector<double> values;
        for (auto const& launch : launches)
            values.push_back(launch.*field);
        return median(values);
    }
    int most_neighbours() const
    {
        int most = 0;
        for (auto const& launch : launches)
            most = std::max(most, launch.neighbours);
        return most;
    }
    double both_loaded() const
    {
        std::vector<double> values;
        for (auto const& launch : launches)
            values.push_back(std::max(launch.main_loaded, launch.orb_loaded));
        return median(values);
    }
};

struct Options {
    int runs = 5;
    bool sweep = false;
    bool detail = false;
    vaxo::testing::X11Display* display = nullptr;
    std::string bus_address;
};

void print_detail(Options const& options, Program program, char const* mode, Launch const& launch)
{
    if (!options.detail)
        return;
    std::printf("  %-8s %-5s main %7.1f  orb shown %7.1f  orb page %7.1f  cpu %7.1f  resident %6.1f MB  pss %6.1f MB "
                "in %d:%s\n",
        name_of(program), mode, launch.main_loaded, launch.orb_shown, launch.orb_loaded, launch.cpu_ms,
        launch.resident_mb, launch.pss_mb, launch.processes, launch.breakdown.c_str());
    std::fflush(stdout);
}

// `flags` holds engine flags for QTWEBENGINE_CHROMIUM_FLAGS and, in the sweep, NAME=VALUE words
// for the environment.
void set_flags(TestSession& session, std::string const& flags)
{
    std::string engine_flags;
    std::istringstream words(flags);
    for (std::string word; words >> word;) {
        auto const equals = word.find('=');
        if (!word.starts_with("--") && equals != std::string::npos)
            session.set_env(word.substr(0, equals), word.substr(equals + 1));
        else
            engine_flags += (engine_flags.empty() ? "" : " ") + word;
    }
    if (engine_flags.empty())
        session.unset_env("QTWEBENGINE_CHROMIUM_FLAGS");
    else
        session.set_env("QTWEBENGINE_CHROMIUM_FLAGS", engine_flags);
}

std::unique_ptr<TestSession> new_session(Options const& options, std::string const& flags)
{
    auto session = std::make_unique<TestSession>();
    session->set_page("index.html", BENCH_PAGE);
    session->set_page("app.html", BENCH_PAGE);
    set_flags(*session, flags);
    if (!options.bus_address.empty())
        session->set_env("DBUS_SESSION_BUS_ADDRESS", options.bus_address);
    session->start_page_server();
    return session;
}

// `runs` launches of each program, taking turns; a fresh HOME for every launch, or one warm HOME
// that both programs have already been launched in once (each keeps its profile in folders of its
// own). A session moves this process into a network namespace of its own, so a warm HOME is one
// session for both programs.
bool run_series(Options const& options, std::string const& flags, bool warm, Series& vaxo, Series& baseline)
{
    char const* mode = warm ? "warm" : "fresh";
    std::unique_ptr<TestSession> session;
    if (warm) {
        session = new_session(options, flags);
        for (Program const program : { Program::vaxo, Program::baseline }) {
            if (!launch_once(*session, *options.display, program))
                return false;
        }
    }
    for (int run = 0; run < options.runs; ++run) {
        for (Program const program : { Program::vaxo, Program::baseline }) {
            if (!warm) {
                session.reset();
                session = new_session(options, flags);
            }
            auto const launch = launch_once(*session, *options.display, program);
            if (!launch)
                return false;
            print_detail(options, program, mode, *launch);
            (program == Program::vaxo ? vaxo : baseline).launches.push_back(*launch);
        }
    }
    return true;
}

void print_row(char const* what, double fresh, double warm, char const* unit, char const* target = "")
{
    if (std::string_view(unit) == "x")
        std::printf("  %-44s %9.2f %9.2f %-3s %s\n", what, fresh, warm, unit, target);
    else
        std::printf("  %-44s %9.1f %9.1f %-3s %s\n", what, fresh, warm, unit, target);
}

int run_headline(Options const& options)
{
    std::string const flags
        = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") ? std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") : "";
    std::string const load_before = load_average();
    Series vaxo[2];
    Series baseline[2];
    for (bool const warm : { false, true }) {
        if (!run_series(options, flags, warm, vaxo[warm], baseline[warm]))
            return 1;
    }
    std::printf("  start-up and memory, median of %d launches; engine flags: %s; load average %s -> %s\n", options.runs,
        flags.empty() ? "none" : flags.c_str(), load_before.c_str(), load_average().c_str());
    std::printf("  %-44s %9s %9s\n", "", "fresh", "warm");
    auto const both = [&](double Launch::*field, Series const* series) {
        return std::pair { series[0].median_of(field), series[1].median_of(field) };
    };
    auto const row = [&](char const* what, std::pair<double, double> figures, char const* unit,
                         char const* target = "") { print_row(what, figures.first, figures.second, unit, target); };
    auto const vaxo_main = both(&Launch::main_loaded, vaxo);
    auto const base_main = both(&Launch::main_loaded, baseline);
    auto const vaxo_pss = both(&Launch::pss_mb, vaxo);
    auto const base_pss = both(&Launch::pss_mb, baseline);
    row("vaxo: launch -> main page loaded", vaxo_main, "ms", "(target <= 700)");
    row("vaxo: launch -> orb shown", both(&Launch::orb_shown, vaxo), "ms");
    row("vaxo: launch -> orb page loaded", both(&Launch::orb_loaded, vaxo), "ms");
    row("vaxo: launch -> both pages loaded", { vaxo[0].both_loaded(), vaxo[1].both_loaded() }, "ms");
    row("baseline: launch -> main page loaded", base_main, "ms");
    row("baseline: launch -> orb shown", both(&Launch::orb_shown, baseline), "ms");
    row("baseline: launch -> both pages loaded", { baseline[0].both_loaded(), baseline[1].both_loaded() }, "ms");
    row("ratio main page loaded vaxo / baseline",
        { vaxo_main.first / base_main.first, vaxo_main.second / base_main.second }, "x", "(target <= 1.2)");
    auto const vaxo_cpu = both(&Launch::cpu_ms, vaxo);
    auto const base_cpu = both(&Launch::cpu_ms, baseline);
    row("vaxo: processor time, all processes", vaxo_cpu, "ms");
    row("baseline: processor time, all processes", base_cpu, "ms");
    row("ratio processor time vaxo / baseline", { vaxo_cpu.first / base_cpu.first, vaxo_cpu.second / base_cpu.second },
        "x");
    row("vaxo: PSS, both pages loaded", vaxo_pss, "MB", "(aim <= 230)");
    row("baseline: PSS, both pages loaded", base_pss, "MB");
    row("ratio PSS vaxo / baseline", { vaxo_pss.first / base_pss.first, vaxo_pss.second / base_pss.second }, "x",
        "(target <= 1.05)");
    auto const vaxo_resident = both(&Launch::resident_mb, vaxo);
    auto const base_resident = both(&Launch::resident_mb, baseline);
    row("vaxo: resident pages, each counted once", vaxo_resident, "MB", "(Pss with no other engine running)");
    row("baseline: resident pages, each counted once", base_resident, "MB");
    row("ratio resident vaxo / baseline",
        { vaxo_resident.first / base_resident.first, vaxo_resident.second / base_resident.second }, "x");
    std::printf("  (other web-engine processes on this machine during the run: up to %d; they share the\n"
                "   engine's pages and lower Pss)\n",
        std::max({ vaxo[0].most_neighbours(), vaxo[1].most_neighbours(), baseline[0].most_neighbours(),
            baseline[1].most_neighbours() }));
    return 0;
}

// Engine flag sets for the sweep, each measured on both programs. "--single-process" is there to
// show what the processes themselves cost; it is no option for users (one crash takes everything).
// The last sets render everything in software: no OpenGL in Qt (its GLX probe alone loads Mesa's
// LLVM) nor in the engine.
constexpr char const* SOFTWARE = "QT_QUICK_BACKEND=software QT_XCB_GL_INTEGRATION=none --disable-gpu";
std::string const SWEEP[] = {
    "",
    "--disable-gpu",
    "--process-per-site",
    "--renderer-process-limit=1",
    "--enable-low-end-device-mode",
    "--single-process",
    "QT_QUICK_BACKEND=software --disable-gpu",
    SOFTWARE,
    std::string(SOFTWARE) + " --process-per-site",
};

int run_sweep(Options const& options)
{
    std::printf("  engine flags (QTWEBENGINE_CHROMIUM_FLAGS) and environment, median of %d launches each,\n"
                "  fresh HOME; load times from the launch, memory with both pages loaded; load average %s\n",
        options.runs, load_average().c_str());
    std::printf("    %-8s %10s %10s %10s %10s %10s\n", "", "main page", "both", "processor", "PSS", "resident");
    for (std::string const& flags : SWEEP) {
        Series vaxo;
        Series baseline;
        if (!run_series(options, flags, false, vaxo, baseline))
            return 1;
        std::printf("  %s\n", flags.empty() ? "(none)" : flags.c_str());
        for (auto const& [name, series] : { std::pair { "vaxo", &vaxo }, std::pair { "baseline", &baseline } }) {
            std::printf("    %-8s %7.1f ms %7.1f ms %7.1f ms %7.1f MB %7.1f MB\n", name,
                series->median_of(&Launch::main_loaded), series->both_loaded(), series->median_of(&Launch::cpu_ms),
                series->median_of(&Launch::pss_mb), series->median_of(&Launch::resident_mb));
        }
        std::fflush(stdout);
    }
    return 0;
}

}

// A session bus for the programs, as a desktop has one. Without it the engine starts a bus of its
// own at every launch (dbus-launch --autolaunch), which costs start-up time and leaves the bus
// behind. The socket is a file, so the sessions' network namespaces reach it.
class SessionBus {
public:
    SessionBus()
    {
        std::string pattern = (fs::temp_directory_path() / "vx-bus-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        m_folder = pattern;
        std::string const address = "unix:path=" + (m_folder / "bus").string();
        std::string const address_arg = "--address=" + address;
        char const* argv[] = { "dbus-daemon", "--session", "--nofork", "--nopidfile", address_arg.c_str(), nullptr };
        // It complains that it may not raise its file limit: nothing that matters here.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        int const failed = posix_spawnp(&m_pid, "dbus-daemon", &quiet, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (failed != 0) {
            m_pid = 0;
            return;
        }
        if (TestSession::wait_until([this] { return fs::exists(m_folder / "bus"); }, 10s))
            m_address = address;
    }
    ~SessionBus()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        std::error_code ignored;
        if (!m_folder.empty())
            fs::remove_all(m_folder, ignored);
    }
    SessionBus(SessionBus const&) = delete;
    SessionBus& operator=(SessionBus const&) = delete;

    std::string const& address() const { return m_address; }

private:
    fs::path m_folder;
    pid_t m_pid = 0;
    std::string m_address;
};

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            options.runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--sweep")
            options.sweep = true;
        else if (arg == "--detail")
            options.detail = true;
        else {
            std::fprintf(stderr, "usage: startup_bench [--runs N] [--sweep] [--detail]\n");
            return 2;
        }
    }
    char const* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "startup_bench needs an X display (scripts/bench provides one)\n");
        return 2;
    }
    // The connection made here stays usable from the network namespaces the sessions move into.
    vaxo::testing::X11Display x11(display);
    if (!x11.is_open()) {
        std::fprintf(stderr, "cannot open the display %s\n", display);
        return 2;
    }
    options.display = &x11;
    SessionBus const bus;
    if (bus.address().empty())
        std::fprintf(stderr, "no session bus of our own (dbus-daemon); the engine starts one at every launch\n");
    options.bus_address = bus.address();
    return options.sweep ? run_sweep(options) : run_headline(options);
}
