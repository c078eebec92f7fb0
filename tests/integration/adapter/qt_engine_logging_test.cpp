#include "qt/engine_logging.h"

#include <gtest/gtest.h>

namespace {

TEST(QtEngineLogging, LimitsTheBrowsersLogUnlessTheFlagsChooseALevel)
{
    struct Case {
        char const* name;
        char const* chromium_flags; // null: unset
        char const* expected;
    };
    Case const cases[] = {
        { "unset", nullptr, "--log-level=3" },
        { "empty", "", "--log-level=3" },
        { "other flags", "--disable-gpu", "--disable-gpu --log-level=3" },
        { "a level of the user's", "--disable-gpu --log-level=0", "--disable-gpu --log-level=0" },
        { "a level with one dash", "-log-level=1", "-log-level=1" },
        { "a longer switch is another", "--log-levels=0", "--log-levels=0 --log-level=3" },
        { "inside another's value", "--js-flags=--log-level=0", "--js-flags=--log-level=0 --log-level=3" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vaxo::platform::qt::with_quiet_browser_log(c.chromium_flags), c.expected);
    }
}

}
