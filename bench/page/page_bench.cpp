// Page requests through the real program, timed by the page itself: the orb's page on the local
// HTTPS origin sends "pc" requests one after another, each timed with performance.now() from setting
// the title to its window.__pcDone, and posts the times to the page server at the end.
//
// - Round trip: 1,000 finds with a one-letter query (too short to be a search word, so the answer is
//   "nothing found" without a folder being read), consent on; median and 99th percentile.
// - The engine's floor in the same run: the same page in bridge_floor, a plain Qt program that answers
//   every command title at once with a constant script; the ratio of the medians.
// - Read: a 2,000,000-byte text file read end to end, median of 50.
// The two programs take turns, three times each, so that a busy spell of a shared machine does not
// fall on one of them only; the round-trip figures pool the turns (3,000 requests each).
//
// Everything runs in a session of the integration tests (temporary HOME, a network namespace of its
// own, the page server with its authority trusted in HOME's NSS database) on an Xvfb of its own.
#include "file_text.h"
#include "test_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using vaxo::testing::Process;
using vaxo::testing::TestSession;
using vaxo::testing::write_file;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char const* LOCAL_FRONTEND = "https://127.0.0.1:47443/";
constexpr int ROUND_TRIPS = 1000;
constexpr int READS = 50;
constexpr int TURNS = 3;
constexpr std::size_t READ_FILE_BYTES = 2000000;

// READ_PATH is replaced with the file's path as a JSON string.
constexpr char const* PAGE = R"(<!doctype html>
<meta charset="utf-8">
<title>Vaxo page benchmark</title>
<script src="/report.js"></script>
<script>
"use strict";
const params = new URLSearchParams(location.search);
const floor = params.has("floor");
const READ_PATH = @READ_PATH@;
const WARM_UP = 100, ROUND_TRIPS = @ROUND_TRIPS@, READ_WARM_UP = 3, READS = @READS@;
const FIND = { a: "find", query: "x" };
const READ = { a: "read", path: READ_PATH };

let pending = null;
let sent = 0;
// The floor's reply carries no id; the program's must carry the one sent.
window.__pcDone = function (id, result) {
  const now = performance.now();
  const waiting = pending;
  if (!waiting || (!floor && id !== waiting.id))
    return;
  pending = null;
  clearTimeout(waiting.timer);
  waiting.resolve({ ms: now - waiting.start, result: result });
};

function ask(request, timeoutMs) {
  const id = "b" + (++sent);
  const title = "vaxo-orb:x:pc:" + JSON.stringify(Object.assign({ id: id }, request));
  return new Promise(function (resolve) {
    pending = { id: id, resolve: resolve };
    pending.timer = setTimeout(function () { pending = null; resolve(null); }, timeoutMs);
    pending.start = performance.now();
    document.title = title;
  });
}

async function series(request, count, expected) {
  const times = [];
  let wrong = 0, last = null;
  for (let i = 0; i < count; ++i) {
    const answer = await ask(request, 60000);
    if (!answer)
      return { times: times, wrong: wrong, lost: true, last: last };
    if (!expected(answer.result)) {
      ++wrong;
      last = answer.result;
    }
    times.push(answer.ms);
  }
  return { times: times, wrong: wrong, lost: false, last: last };
}

const nothingFound = function (r) { return r && r.ok === true && r.text === "nothing found"; };
const readOut = function (r) { return r && r.ok === true && typeof r.text === "string" && r.text.length >= 20000; };

async function main() {
  // The program may still be starting when the page loads: ask until a first answer comes.
  while (!(await ask(FIND, 1000))) {}
  await series(FIND, WARM_UP, nothingFound);
  const trips = await series(FIND, ROUND_TRIPS, nothingFound);
  let reads = { times: [], wrong: 0, lost: false, last: null };
  if (!floor) {
    await series(READ, READ_WARM_UP, readOut);
    reads = await series(READ, READS, readOut);
  }
  vaxoReport({ event: "bench", mode: floor ? "floor" : "vaxo", turn: @TURN@, isolated: self.crossOriginIsolated === true,
    trips: trips, reads: reads });
}

if (params.get("orb") === "desktop")
  main();
</script>
)";

std::string replaced(std::string text, std::string const& what, std::string const& with)
{
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

void write_text_file(fs::path const& path, std::size_t bytes)
{
    std::string text;
    text.reserve(bytes);
    for (int line = 1; text.size() < bytes; ++line)
        text += "Line " + std::to_string(line) + " of the page benchmark's text file, plain ASCII words.\n";
    text.resize(bytes);
    text.back() = '\n';
    write_file(path, text);
}

struct Figures {
    double median = 0;
    double p99 = 0;
    std::size_t count = 0;
};

// The nearest-rank percentile.
Figures figures_of(std::vector<double> times)
{
    Figures out;
    out.count = times.size();
    if (times.empty())
        return out;
    std::sort(times.begin(), times.end());
    auto const rank = [&](double p) {
        auto const index = static_cast<std::size_t>(std::ceil(p * static_cast<double>(times.size())));
        return times[std::clamp<std::size_t>(index, 1, times.size()) - 1];
    };
    auto const middle = times.size() / 2;
    out.median = times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    out.p99 = rank(0.99);
    return out;
}

std::vector<double> times_of(nlohmann::json const& series)
{
    std::vector<double> out;
    for (auto const& time : series.value("times", nlohmann::json::array()))
        out.push_back(time.get<double>());
    return out;
}

double load_average()
{
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// Runs the page in one program until it reports its times; none when it did not.
std::optional<nlohmann::json> run_page(
    TestSession& session, std::unique_ptr<Process> program, std::string const& mode, int turn)
{
    auto const report = session.wait_for_report(
        [&](nlohmann::json const& r) {
            return r.value("event", "") == "bench" && r.value("mode", "") == mode && r.value("turn", 0) == turn;
        },
        program.get(), 300s);
    if (!report) {
        std::cerr << mode << ": no times reported; the page server's last requests:\n";
        auto const requests = session.requests();
        for (auto i = requests.size() - std::min<std::size_t>(requests.size(), 10); i < requests.size(); ++i)
            std::cerr << "  " << requests[i] << "\n";
        std::cerr << program->stderr_text();
    }
    program->terminate();
    return report;
}

bool usable(nlohmann::json const& series, char const* what)
{
    if (series.value("lost", false))
        std::cerr << what << ": a request got no answer\n";
    if (series.value("wrong", 0) != 0)
        std::cerr << what << ": " << series.value("wrong", 0) << " unexpected answers, the last "
                  << series["last"].dump() << "\n";
    return !series.value("lost", false) && series.value("wrong", 0) == 0;
}

void print_row(char const* what, double value, char const* unit, char const* target = "")
{
    std::printf("  %-52s %9.3f %-3s%s\n", what, value, unit, target);
}

}

int main()
{
    TestSession session;
    if (session.frontend_url() != LOCAL_FRONTEND) {
        std::printf(
            "  skipped: this build's frontend is %s, not the local page server\n", session.frontend_url().c_str());
        return 0;
    }
    double const load_before = load_average();

    auto xvfb
        = session.launch("/usr/bin/Xvfb", { "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp" });
    if (!TestSession::wait_until([&] { return xvfb->stdout_text().find('\n') != std::string::npos; }, 60s)) {
        std::cerr << "Xvfb did not start: " << xvfb->stderr_text();
        return 1;
    }
    std::string display = xvfb->stdout_text();
    display.erase(display.find('\n'));
    session.set_env("DISPLAY", ":" + display);
    session.unset_env("WAYLAND_DISPLAY");
    // The engine's sandbox cannot run as root, and there is no GPU under Xvfb.
    session.set_env("QTWEBENGINE_DISABLE_SANDBOX", "1");
    session.set_env("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");

    fs::path const text_file = session.user_folder("Documents") / "page benchmark.txt";
    write_text_file(text_file, READ_FILE_BYTES);
    write_file(session.app_data_folder() / "pc-allowed.txt", "yes");
    std::string const page = replaced(replaced(PAGE, "@READ_PATH@", nlohmann::json(text_file.string()).dump()),
        "@ROUND_TRIPS@", std::to_string(ROUND_TRIPS));
    // A cross-origin isolated page reads the clock in steps of microseconds, not of 100 us.
    session.set_page(
        "app.html.headers", "Cross-Origin-Opener-Policy: same-origin\nCross-Origin-Embedder-Policy: require-corp\n");
    session.start_page_server();

    std::vector<double> trips;
    std::vector<double> floor_trips;
    std::vector<double> reads;
    bool isolated = true;
    for (int turn = 1; turn <= TURNS; ++turn) {
        // The file is read in the first turn only.
        session.set_page("app.html",
            replaced(replaced(page, "@TURN@", std::to_string(turn)), "@READS@", std::to_string(turn == 1 ? READS : 0)));
        auto const vaxo = run_page(session, session.launch_vaxo(), "vaxo", turn);
        auto const floor = run_page(session,
            session.launch(VAXO_BRIDGE_FLOOR, { std::string(LOCAL_FRONTEND) + "app.html?orb=desktop&floor=1" }),
            "floor", turn);
        if (!vaxo || !floor)
            return 1;
        if (!usable((*vaxo)["trips"], "round trip") || !usable((*vaxo)["reads"], "read")
            || !usable((*floor)["trips"], "floor"))
            return 1;
        for (auto const& [series, into] : { std::pair { &(*vaxo)["trips"], &trips },
                 std::pair { &(*floor)["trips"], &floor_trips }, std::pair { &(*vaxo)["reads"], &reads } }) {
            auto const times = times_of(*series);
            into->insert(into->end(), times.begin(), times.end());
        }
        isolated = isolated && vaxo->value("isolated", false) && floor->value("isolated", false);
    }

    Figures const trip = figures_of(trips);
    Figures const bridge = figures_of(floor_trips);
    Figures const read = figures_of(reads);
    std::printf("  load average before the run: %.2f, after: %.2f; the page's clock in steps of %s\n", load_before,
        load_average(), isolated ? "5 us" : "100 us");
    print_row("\"pc\" find round trip, 3 x 1,000 in a row: median", trip.median, "ms", "  (target <= 2)");
    print_row("\"pc\" find round trip: 99th percentile", trip.p99, "ms", "  (target <= 5)");
    print_row("engine floor, title to script, no work: median", bridge.median, "ms");
    print_row("engine floor: 99th percentile", bridge.p99, "ms");
    print_row("ratio round trip / engine floor (medians)", trip.median / bridge.median, "x", "  (target <= 1.5)");
    print_row("read of a 2,000,000-byte text file: median of 50", read.median, "ms");
    return 0;
}
