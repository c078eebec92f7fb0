#pragma once

#include "os/thread.h"

#include <cstddef>

namespace vaxo::actions {

// At most this many requests run at once, each on a thread of its own. A few dozen is more than
// a person's page asks for at once (a request is answered in well under a millisecond unless it
// waits for the user or PowerShell), and few enough that a page flooding the program costs it a
// few megabytes of stacks rather than all the threads and memory the system has.
inline constexpr std::size_t MAX_REQUEST_THREADS = 32;
// Requests beyond MAX_REQUEST_THREADS wait, in order, for a free thread; beyond this many they are
// answered at once with TOO_MANY_REQUESTS (actions/action.h). A page's burst of a few hundred
// quick requests fits; each waiting request holds only its parsed title, which the web engine keeps
// to a few thousand characters.
inline constexpr std::size_t MAX_WAITING_REQUESTS = 1024;

// The request threads. Detached, so whoever owns what they reach (the platform, the consent, the
// gate) waits for wait_until_idle before letting it go.
class ActionThreads : public os::ThreadPool {
public:
    explicit ActionThreads(Limits limits = { .threads = MAX_REQUEST_THREADS, .waiting = MAX_WAITING_REQUESTS },
        os::ThreadStarter start = os::start_detached_thread);
};

}
