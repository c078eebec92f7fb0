#include "support/windows_names.h"

#include <gtest/gtest.h>

#include <string>

namespace vaxo {

TEST(WindowsNames, TheDotsAndBlanksAtTheEndAreNotPartOfTheName)
{
    struct Case {
        std::string name;
        std::string kept;
    };
    Case const cases[] = {
        { "setup.", "setup" },
        { "report.pdf ", "report.pdf" },
        { "report.pdf. . ", "report.pdf" },
        { " notes.txt", " notes.txt" },
        { "a . b", "a . b" },
        { "notes\t", "notes\t" },
        { "...", "" },
        { "", "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(name_as_windows_keeps(c.name), c.kept);
    }
}

TEST(WindowsNames, DevicesAreNamedWithAnyExtensionAndInAnyCase)
{
    struct Case {
        std::string name;
        bool device;
    };
    Case const cases[] = {
        { "CON", true },
        { "con", true },
        { "PRN", true },
        { "Aux", true },
        { "nul.txt", true },
        { "NUL.tar.gz", true },
        { "CON .txt", true },
        { "con.", true },
        { "con ", true },
        { "aux:stream", true },
        { "CONIN$", true },
        { "conout$.txt", true },
        { "COM0", true },
        { "COM1", true },
        { "com9.md", true },
        { "LPT1", true },
        { "lpt5.json", true },
        { "COM\xC2\xB9", true },
        { "LPT\xC2\xB2.txt", true },
        { "COM\xC2\xB3", true },
        { "CONSOLE", false },
        { "CONIN", false },
        { "COM", false },
        { "COM10", false },
        { "LPT", false },
        { "COMA.txt", false },
        { "COM\xC2\xB4", false },
        { "nullable.txt", false },
        { "my con.txt", false },
        { "icon", false },
        { ".con", false },
        { "", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_windows_device_name(c.name), c.device);
    }
}

TEST(WindowsNames, AColonNamesAStreamOfAnotherFile)
{
    EXPECT_TRUE(names_windows_stream("file.txt:evil.exe"));
    EXPECT_TRUE(names_windows_stream("evil.exe::$DATA"));
    EXPECT_TRUE(names_windows_stream(":x"));
    EXPECT_FALSE(names_windows_stream("notes.txt"));
    EXPECT_FALSE(names_windows_stream(""));
}

}
