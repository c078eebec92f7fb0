#include "os/desktop_launcher.h"

#include <gtest/gtest.h>

#include <string>

namespace vaxo::os {

TEST(DesktopLauncher, IsToldByTheFirstLineThatIsNeitherBlankNorAComment)
{
    struct Case {
        char const* name;
        std::string head;
        bool whole;
        bool launcher;
    };
    Case const cases[] = {
        { "a launcher", "[Desktop Entry]\nExec=x\n", true, true },
        { "the older group", "[KDE Desktop Entry]\nExec=x\n", true, true },
        { "after comments and blank lines", "# made by hand\n\n   \n#x\n[Desktop Entry]\n", true, true },
        { "blanks around the header", " \t[Desktop Entry] \r\nExec=x", true, true },
        { "after a byte-order mark", "\xEF\xBB\xBF[Desktop Entry]\n", true, true },
        { "nothing after the header", "[Desktop Entry]", true, true },
        { "text first", "To make a launcher, write:\n[Desktop Entry]\n", true, false },
        { "another group first", "[Settings]\n[Desktop Entry]\n", true, false },
        { "a header with more on its line", "[Desktop Entry] x\n", true, false },
        { "a header in another case", "[desktop entry]\n", true, false },
        { "empty", "", true, false },
        { "only comments", "# a\n\n# b\n", true, false },
        { "a byte-order mark alone", "\xEF\xBB\xBF", true, false },
        // The head of a longer file: only what it holds can tell.
        { "a head of only comments", "# a\n# b", false, true },
        { "a head that ends in a blank line", "# a\n  ", false, true },
        { "a head that ends inside the header", "# a\n[Desktop En", false, true },
        { "a head that ends inside a text line", "# a\nplain text that goes o", false, false },
        { "a head that ends inside another group", "[Sett", false, false },
        { "a head that ends after text", "text\n# more", false, false },
        { "a head that ends inside the byte-order mark", "\xEF\xBB", false, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(may_be_desktop_launcher(c.head, c.whole), c.launcher);
    }
}

}
