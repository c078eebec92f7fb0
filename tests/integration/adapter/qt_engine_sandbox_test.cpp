#include "qt/engine_sandbox.h"

#include <gtest/gtest.h>

namespace {

TEST(QtEngineSandbox, IsOffOnlyWhenTheEngineWouldTurnItOff)
{
    struct Case {
        char const* name;
        char const* disable_sandbox; // null: unset
        char const* chromium_flags;
        bool off;
    };
    Case const cases[] = {
        { "nothing set", nullptr, nullptr, false },
        { "the variable set to 1", "1", nullptr, true },
        { "the variable set to 0 counts as set", "0", nullptr, true },
        { "the variable set empty counts as set", "", nullptr, true },
        { "other flags only", nullptr, "--disable-gpu --autoplay-policy=no-user-gesture-required", false },
        { "the switch among other flags", nullptr, "--disable-gpu  --no-sandbox\t--mute-audio", true },
        { "the switch with one dash", nullptr, "-no-sandbox", true },
        { "the switch with a value", nullptr, "--no-sandbox=1", true },
        { "a longer switch", nullptr, "--no-sandboxing", false },
        { "a switch that only ends alike", nullptr, "--disable-no-sandbox", false },
        { "the word without dashes", nullptr, "no-sandbox", false },
        { "the switch inside another's value", nullptr, "--js-flags=--no-sandbox", false },
        { "another sandbox switch", nullptr, "--disable-setuid-sandbox", false },
        { "empty flags", nullptr, "", false },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vaxo::platform::qt::engine_sandbox_off(c.disable_sandbox, c.chromium_flags), c.off);
    }
}

}
