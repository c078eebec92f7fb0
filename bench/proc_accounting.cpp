#include "proc_accounting.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <unistd.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vaxo::bench {

namespace {

    std::string read_text(std::filesystem::path const& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // The process and all its descendants with their parents, parents first, from the links in /proc.
    std::vector<std::pair<pid_t, pid_t>> process_tree(pid_t root)
    {
        std::multimap<pid_t, pid_t> children;
        std::error_code ignored;
        for (auto const& entry : std::filesystem::directory_iterator("/proc", ignored)) {
            std::string const name = entry.path().filename().string();
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::string const stat = read_text(entry.path() / "stat");
            auto const close = stat.rfind(')'); // the command name may hold spaces and parentheses
            if (close == std::string::npos)
                continue;
            std::istringstream rest(stat.substr(close + 2));
            char state = 0;
            pid_t parent = 0;
            rest >> state >> parent;
            children.emplace(parent, static_cast<pid_t>(std::stol(name)));
        }
        std::vector<std::pair<pid_t, pid_t>> tree { { root, 0 } };
        for (std::size_t i = 0; i < tree.size(); ++i) {
            auto const [first, last] = children.equal_range(tree[i].first);
            for (auto it = first; it != last; ++it)
                tree.emplace_back(it->second, tree[i].first);
        }
        return tree;
    }

    // Pss, Pss_Anon, Pss_File and Pss_Shmem of the process, in kB.
    std::array<long, 4> pss_kb(pid_t pid)
    {
        constexpr std::string_view FIELDS[] = { "Pss:", "Pss_Anon:", "Pss_File:", "Pss_Shmem:" };
        std::array<long, 4> figures {};
        std::istringstream lines(read_text("/proc/" + std::to_string(pid) + "/smaps_rollup"));
        for (std::string line; std::getline(lines, line);) {
            for (std::size_t i = 0; i < figures.size(); ++i) {
                if (line.starts_with(FIELDS[i]))
                    figures[i] = std::stol(line.substr(FIELDS[i].size()));
            }
        }
        return figures;
    }

    // "browser" for the program itself, else the engine's --type= of the process. The zygote forks
    // the renderers without a command line of their own: a zygote's child is a renderer.
    std::string process_kind(pid_t pid, pid_t root, std::map<pid_t, std::string> const& kinds, pid_t parent)
    {
        if (pid == root)
            return "browser";
        std::string const command = read_text("/proc/" + std::to_string(pid) + "/cmdline");
        auto const at = command.find("--type=");
        if (at == std::string::npos)
            return "other";
        auto const end = command.find_first_of(std::string_view(" \0", 2), at);
        std::string kind = command.substr(at + 7, end - at - 7);
        if (kind == "zygote" && kinds.contains(parent) && kinds.at(parent) == "zygote")
            return "renderer";
        if (kind == "utility") {
            auto const sub = command.find("--utility-sub-type=");
            if (sub != std::string::npos) {
                // Appended in two steps: prepending to a temporary makes g++ 12 warn of a false overlap.
                kind += ':';
                kind += command.substr(sub + 19, command.find_first_of(std::string_view(" \0", 2), sub) - sub - 19);
            }
        }
        return kind;
    }

    // Adds the physical frames of every resident page of the process to `frames`, from the
    // mappings that have any resident pages (/proc/<pid>/smaps) and their entries in
    // /proc/<pid>/pagemap. Reading frame numbers takes CAP_SYS_ADMIN; without it none are added.
    void add_resident_frames(pid_t pid, std::unordered_set<std::uint64_t>& frames)
    {
        std::string const base = "/proc/" + std::to_string(pid);
        int const pagemap = open((base + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC);
        if (pagemap < 0)
            return;
        long const page = sysconf(_SC_PAGESIZE);
        std::istringstream lines(read_text(base + "/smaps"));
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::vector<std::uint64_t> entries;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0]))
                && line.find('-') != std::string::npos && line.find(':') > line.find(' ')) {
                start = std::stoull(line.substr(0, line.find('-')), nullptr, 16);
                end = std::stoull(line.substr(line.find('-') + 1), nullptr, 16);
                continue;
            }
            if (!line.starts_with("Rss:") || std::stol(line.substr(4)) == 0)
                continue;
            std::size_t const pages = (end - start) / static_cast<std::uint64_t>(page);
            entries.resize(pages);
            auto const offset = static_cast<off_t>(start / static_cast<std::uint64_t>(page) * sizeof(std::uint64_t));
            ssize_t const got = pread(pagemap, entries.data(), pages * sizeof(std::uint64_t), offset);
            for (ssize_t i = 0; i < got / static_cast<ssize_t>(sizeof(std::uint64_t)); ++i) {
                std::uint64_t const entry = entries[static_cast<std::size_t>(i)];
                std::uint64_t const frame = entry & ((std::uint64_t { 1 } << 55) - 1);
                if ((entry >> 63) != 0 && frame != 0)
                    frames.insert(frame);
            }
        }
        close(pagemap);
    }

    // utime + stime of /proc/<pid>/stat (fields 14 and 15), in milliseconds.
    double cpu_ms(pid_t pid)
    {
        std::string const stat = read_text("/proc/" + std::to_string(pid) + "/stat");
        auto const close = stat.rfind(')');
        if (close == std::string::npos)
            return 0;
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        for (int i = 3; i < 14 && fields >> field; ++i) { }
        double user = 0;
        double system = 0;
        fields >> user >> system;
        return (user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    int count_other_engine_processes(std::map<pid_t, std::string> const& ours)
    {
        int count = 0;
        std::error_code ignored;
        for (auto const& entry : std::filesystem::directory_iterator("/proc", ignored)) {
            std::string const name = entry.path().filename().string();
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            if (!ours.contains(static_cast<pid_t>(std::stol(name)))
                && read_text(entry.path() / "cmdline").find("QtWebEngineProcess") != std::string::npos)
                ++count;
        }
        return count;
    }

}

TreeAccount account_process_tree(pid_t root)
{
    TreeAccount account;
    std::map<std::string, std::pair<long, int>> by_kind;
    std::array<long, 4> total {};
    std::map<pid_t, std::string> kinds;
    std::unordered_set<std::uint64_t> frames;
    for (auto const& [pid, parent] : process_tree(root)) {
        add_resident_frames(pid, frames);
        account.cpu_ms += cpu_ms(pid);
        auto const figures = pss_kb(pid);
        for (std::size_t i = 0; i < total.size(); ++i)
            total[i] += figures[i];
        long const kb = figures[0];
        auto const& kind = kinds[pid] = process_kind(pid, root, kinds, parent);
        auto& [kind_kb, count] = by_kind[kind];
        kind_kb += kb;
        ++count;
        ++account.processes;
    }
    account.pss_mb = static_cast<double>(total[0]) / 1024.0;
    account.neighbours = count_other_engine_processes(kinds);
    account.resident_mb = static_cast<double>(frames.size()) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
    char text[128];
    std::snprintf(text, sizeof text, " (anon %.1f, file %.1f, shmem %.1f)", static_cast<double>(total[1]) / 1024.0,
        static_cast<double>(total[2]) / 1024.0, static_cast<double>(total[3]) / 1024.0);
    account.breakdown += text;
    for (auto const& [kind, figures] : by_kind) {
        std::snprintf(text, sizeof text, " %sx%d=%.1f", kind.c_str(), figures.second,
            static_cast<double>(figures.first) / 1024.0);
        account.breakdown += text;
    }
    return account;
}

std::string load_average()
{
    std::istringstream text(read_text("/proc/loadavg"));
    std::string one_minute;
    text >> one_minute;
    return one_minute;
}

}
