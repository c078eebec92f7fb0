#include "support/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace vaxo {

TEST(SanitizeFileName, KeepsLettersNumbersAndSixMarks)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    Case const cases[] = {
        { "My Report (final).txt", "My Report (final).txt" }, { "a/b\\c:d*e?.txt", "abcde.txt" },
        { "  ..notes.txt.. ", "notes.txt" }, { "...", "" }, { "", "" },
        // What Windows keeps of a name: the blanks and dots at its end go, the ones at its start stay.
        { ". a .", " a" }, { "plan.txt .", "plan.txt" }, { "notes. . .", "notes" }, { "a . b .", "a . b" },
        { std::string(100, 'x'), std::string(80, 'x') },
        { "\xC3\x9C"
          "bersicht 2024.md",
            "\xC3\x9C"
            "bersicht 2024.md" },
        { "a\tb\xC2\xA0"
          "c.txt",
            "abc.txt" },
        { "\x01\x1F"
          "ctl\x7F.txt",
            "ctl.txt" },
        { "../../etc/passwd", "etcpasswd" }, { "\xFF\xFEname.txt", "name.txt" },
        { "\xE2\x85\xA0 \xC2\xB2 \xD9\xA3", "\xE2\x85\xA0 \xC2\xB2 \xD9\xA3" }, // Nl, No and Nd numbers
        { "\xE2\x80\x83x\xE2\x80\x83", "x" }, // an em space inside is dropped, not kept and trimmed
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(sanitize_file_name(c.input), c.expected);
    }
}

TEST(SanitizeFileName, StopsAfterEightyKeptCharacters)
{
    // The walk stops at 80 kept characters; the dots after them are never looked at, so the
    // trailing-dot removal acts on what was kept.
    std::string const name = std::string(79, 'a') + "." + "...b";
    EXPECT_EQ(sanitize_file_name(name), std::string(79, 'a'));
    std::string const letters = std::string(60, 'a') + std::string(40, '/') + std::string(30, 'b');
    EXPECT_EQ(sanitize_file_name(letters), std::string(60, 'a') + std::string(20, 'b'));
}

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
