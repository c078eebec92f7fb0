#include "support/page_call.h"

#include <gtest/gtest.h>

namespace vaxo {

TEST(PageCall, CallsTheFunctionOnlyWhenThePageHasIt)
{
    EXPECT_EQ(
        page_call("__pcDone", { R"("x")", R"({"ok":true})" }), R"(window.__pcDone&&window.__pcDone("x",{"ok":true}))");
    EXPECT_EQ(page_call("__vaxoHeard", { R"("a,b")" }), R"(window.__vaxoHeard&&window.__vaxoHeard("a,b"))");
    EXPECT_EQ(page_call("f", {}), "window.f&&window.f()");
}

TEST(PageCall, PrefixIsWhatEveryCallOfTheFunctionStartsWith)
{
    EXPECT_EQ(page_call_prefix("__recSaved"), "window.__recSaved&&window.__recSaved(");
    EXPECT_TRUE(page_call("__recSaved", { "\"\"", "false" }).starts_with(page_call_prefix("__recSaved")));
}

}
