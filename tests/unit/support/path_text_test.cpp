#include "support/path_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vaxo {

TEST(PathText, KeepsUnicodeAndReplacesWhatIsNot)
{
    struct Case {
        std::string native;
        std::string text;
    };
    Case const cases[] = {
        { "/home/me/notes.txt", "/home/me/notes.txt" },
        { "/home/me/\xC3\x9C"
          "bersicht.md",
            "/home/me/\xC3\x9C"
            "bersicht.md" },
        { "/home/me/\xF0\x9F\x8E\xA5 clip.webm", "/home/me/\xF0\x9F\x8E\xA5 clip.webm" },
        { "/home/me/caf\xE9.txt", "/home/me/caf\xEF\xBF\xBD.txt" },
        { "/home/me/\xFF\xFE", "/home/me/\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "/home/me/\xED\xA0\x80", "/home/me/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "", "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.native);
        EXPECT_EQ(path_text(std::filesystem::path(c.native)), c.text);
    }
}

TEST(PathText, TextNamesThePathOfItsOwnBytes)
{
    std::string const text = "/home/me/\xC3\x9C.txt";
    EXPECT_EQ(path_from_text(text).native(), text);
    EXPECT_EQ(path_text(path_from_text(text)), text);
    EXPECT_EQ(path_from_text("").native(), "");
}

}
