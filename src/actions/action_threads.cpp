#include "actions/action_threads.h"

#include <utility>

namespace vaxo::actions {

ActionThreads::ActionThreads(Limits limits, os::ThreadStarter start)
    : ThreadPool(limits, std::move(start))
{
}

}
