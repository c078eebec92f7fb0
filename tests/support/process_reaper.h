#pragma once

#include <string>

namespace vaxo::testing {

// The variable whose entry marks every process a test process started; see arm_process_reaper().
inline constexpr char const* REAPER_MARK_VARIABLE = "TEST_PROCESS_TREE";

// Makes every process that this test process starts from now on, and their own children, die with
// it, however it ends: a crash or a time-out's kill included, where no destructor runs. Puts an entry
// of its own (REAPER_MARK_VARIABLE=<unique value>) into this process's environment, which children
// inherit, and starts tests/support/test_reaper.cpp, which waits for this process to end and then
// kills every process carrying that entry. Once per process: later calls do nothing. It changes the
// environment, so call it before the test starts any thread. Throws when the reaper cannot start.
// The entry, "NAME=VALUE".
std::string arm_process_reaper();

}
