#include "actions/file_kinds.h"

#include <gtest/gtest.h>

#include <string>

namespace vaxo::actions {

TEST(ExtensionLists, ScriptsAreReadableButBlocked)
{
    for (std::string_view ext : { "bat", "ps1", "js" }) {
        SCOPED_TRACE(ext);
        EXPECT_TRUE(extension_in(TEXT_EXTENSIONS, ext));
        EXPECT_TRUE(extension_in(BLOCKED_EXTENSIONS, ext));
    }
    EXPECT_FALSE(extension_in(TEXT_EXTENSIONS, "TXT"));
    EXPECT_FALSE(extension_in(NEW_FILE_EXTENSIONS, "htm"));
}

TEST(ExtensionLists, OnlyScriptsWindowsRunsAsTheyAreAreNeverWritten)
{
    struct Case {
        char const* extension;
        bool blocked;
        bool writable;
    };
    Case const cases[] = {
        { "bat", true, false },
        { "ps1", true, false },
        { "js", true, false },
        { "py", true, true },
        { "html", false, true },
        { "htm", false, true },
        { "mht", true, false },
        { "txt", false, true },
        { "md", false, true },
        { "exe", true, false },
        { "pyw", true, false },
        { "png", false, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(extension_in(BLOCKED_EXTENSIONS, c.extension), c.blocked);
        EXPECT_EQ(is_writable_text(c.extension), c.writable);
    }
}

}
