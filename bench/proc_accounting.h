#pragma once

#include <string>
#include <sys/types.h>

// What /proc tells about a program and every process it started: memory, processor time and the
// web engine's process kinds. Linux only; read at one moment, without stopping anything.
namespace vaxo::bench {

struct TreeAccount {
    // Pss of /proc/<pid>/smaps_rollup summed over the process and all its descendants.
    double pss_mb = 0;
    // The resident pages of the whole tree, each counted once however many of its processes map
    // it. Reading frame numbers takes CAP_SYS_ADMIN; without it this stays 0.
    double resident_mb = 0;
    // utime + stime of every process of the tree.
    double cpu_ms = 0;
    int processes = 0;
    // Web-engine processes of other programs running at the time.
    int neighbours = 0;
    // Pss split into anonymous, file and shared memory, then by process kind ("renderer", the
    // engine's --type=), e.g. " (anon 1.0, file 2.0, shmem 0.5) browserx1=3.5".
    std::string breakdown;
};

// `root` and its descendants as /proc shows them now, found through the parent of each process.
TreeAccount account_process_tree(pid_t root);

// The one-minute load average of /proc/loadavg, as text: the machine is shared, and start-up
// times follow its load.
std::string load_average();

}
