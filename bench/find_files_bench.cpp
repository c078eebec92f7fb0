// find_files over a generated tree of about 60,000 entries against find(1) walking the same tree
// with the same name test, in the same run. The figure is the ratio of their medians.
#include "actions/file_search.h"
#include "fake_folders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr char const* QUERY = "zzqx"; // matches nothing, so both walk the whole tree
constexpr int RUNS = 21;

// 20 folders of 10 folders of 298 files under Documents: 59,820 entries, all within the walk's
// depth, none hidden or skipped.
std::size_t make_tree(fs::path const& documents)
{
    std::size_t entries = 0;
    for (int a = 0; a < 20; ++a) {
        fs::path const top = documents / ("Project " + std::to_string(a));
        fs::create_directory(top);
        ++entries;
        for (int b = 0; b < 10; ++b) {
            fs::path const folder = top / ("Notes " + std::to_string(b));
            fs::create_directory(folder);
            ++entries;
            for (int c = 0; c < 298; ++c) {
                fs::path const file = folder / ("Report " + std::to_string(a * 10000 + b * 1000 + c) + ".txt");
                int const fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                ::close(fd);
                ++entries;
            }
        }
    }
    return entries;
}

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double run_find(std::vector<std::string> const& arguments)
{
    std::vector<char*> argv;
    for (auto const& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto const start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("find");
        std::exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    double const elapsed = seconds_since(start);
    posix_spawn_file_actions_destroy(&actions);
    return elapsed;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}

int main()
{
    char pattern[] = "/tmp/vaxo-find-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    fs::path const home = pattern;
    vaxo::testing::FakeFolders folders;
    using vaxo::KnownFolder;
    std::pair<KnownFolder, char const*> const known[] = { { KnownFolder::desktop, "Desktop" },
        { KnownFolder::documents, "Documents" }, { KnownFolder::downloads, "Downloads" },
        { KnownFolder::pictures, "Pictures" }, { KnownFolder::videos, "Videos" }, { KnownFolder::music, "Music" } };
    std::vector<std::string> find_arguments { "find" };
    for (auto const& [folder, name] : known) {
        fs::create_directory(home / name);
        folders.known[folder] = home / name;
        find_arguments.push_back((home / name).string());
    }
    find_arguments.insert(find_arguments.end(), { "-iname", std::string("*") + QUERY + "*" });
    std::size_t const entries = make_tree(home / "Documents");

    // The first of each warms the caches; every timed pair runs back to back.
    (void)vaxo::actions::find_files(folders, QUERY);
    (void)run_find(find_arguments);
    std::vector<double> ours;
    std::vector<double> theirs;
    std::size_t hits = 0;
    for (int i = 0; i < RUNS; ++i) {
        auto const start = Clock::now();
        hits += vaxo::actions::find_files(folders, QUERY).size();
        ours.push_back(seconds_since(start));
        theirs.push_back(run_find(find_arguments));
    }
    // What starting find costs, apart from its walk.
    std::vector<double> spawn_only;
    for (int i = 0; i < RUNS; ++i)
        spawn_only.push_back(run_find({ "find", "/nonexistent-vaxo-bench" }));
    std::error_code ignored;
    fs::remove_all(home, ignored);

    double const ours_ms = median(ours) * 1000;
    double const theirs_ms = median(theirs) * 1000;
    double const spawn_ms = median(spawn_only) * 1000;
    std::printf("find_files vs find, %zu entries, %d runs, medians (hits: %zu)\n", entries, RUNS, hits);
    std::printf("  %-34s %9.2f ms\n", "find_files", ours_ms);
    std::printf("  %-34s %9.2f ms\n", "find -iname (spawn included)", theirs_ms);
    std::printf("  %-34s %9.2f ms\n", "find spawn alone", spawn_ms);
    std::printf("  %-34s %9.2f x  (target <= 1.10)\n", "ratio find_files / find", ours_ms / theirs_ms);
    std::printf("  %-34s %9.2f x\n", "ratio to find's walk alone", ours_ms / (theirs_ms - spawn_ms));
    return 0;
}
