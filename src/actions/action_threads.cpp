#include "actions/action_threads.h"

#include <utility>

namespace vaxo::actions {

ActionThreads::ActionThreads(Limits limits, platform::ThreadStarter start)
    : ThreadPool(limits, std::move(start))
{
}

}
