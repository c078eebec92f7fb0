#include "support/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vaxo {

namespace {

    std::string repeat(std::string const& piece, std::size_t times)
    {
        std::string out;
        for (std::size_t i = 0; i < times; ++i)
            out += piece;
        return out;
    }

    struct Case {
        char const* name;
        std::string text;
        std::string expected;
    };

    void expect_shown(Case const* begin, Case const* end)
    {
        for (Case const* c = begin; c != end; ++c) {
            SCOPED_TRACE(c->name);
            EXPECT_EQ(shown_text(c->text), c->expected);
        }
    }

    std::string const TAIL = "; Remove-Item -Recurse -Force ~";
    std::string const NBSP = "\xC2\xA0";
    std::string const IDEOGRAPHIC_SPACE = "\xE3\x80\x80";

}

TEST(ShownText, WritesOutWhatShowsNothingOrTurnsTheTextAround)
{
    Case const cases[] = {
        { "line feeds stay, a tab is written out", "a\n\tb", "a\n<U+0009>b" },
        { "carriage return and other controls", "a\r\nb\x1B\x7F", "a<U+000D>\nb<U+001B><U+007F>" },
        { "right-to-left override and pop",
            "x\xE2\x80\xAE"
            "cba\xE2\x80\xAC",
            "x<U+202E>cba<U+202C>" },
        { "isolates and marks",
            "\xE2\x81\xA6"
            "a\xE2\x81\xA9\xE2\x80\x8F",
            "<U+2066>a<U+2069><U+200F>" },
        { "zero-width space, joiners, byte-order mark",
            "a\xE2\x80\x8B"
            "b\xE2\x80\x8D"
            "c\xEF\xBB\xBF",
            "a<U+200B>b<U+200D>c<U+FEFF>" },
        { "soft hyphen and Hangul filler",
            "a\xC2\xAD"
            "b\xE3\x85\xA4",
            "a<U+00AD>b<U+3164>" },
        { "line and paragraph separators",
            "a\xE2\x80\xA8"
            "b\xE2\x80\xA9",
            "a<U+2028>b<U+2029>" },
        { "tag character above U+FFFF", "a\xF3\xA0\x80\x81", "a<U+E0001>" },
        { "bytes that are not UTF-8",
            "a\xFF"
            "b",
            "a<U+FFFD>b" },
        { "several of one in a row", repeat("\xE2\x80\x8B", 400), "<400 \xC3\x97 U+200B>" },
        { "two kinds interleaved", repeat("\xE2\x80\x8B\xE2\x80\x8C", 200),
            "<400 characters: 200 \xC3\x97 U+200B, 200 \xC3\x97 U+200C>" },
    };
    expect_shown(std::begin(cases), std::end(cases));
}

// Characters that a reader takes for syntax, or for something they are not, while PowerShell reads
// them otherwise: each is written as its code point.
TEST(ShownText, WritesOutLookAlikesAsTheirCodePoints)
{
    Case const cases[] = {
        { "modifier letter apostrophe",
            "Write-Output \xCA\xBC"
            "done; Remove-Item -Recurse -Force ~; #\xCA\xBC",
            "Write-Output <U+02BC>done; Remove-Item -Recurse -Force ~; #<U+02BC>" },
        { "left single quotation mark", "\xE2\x80\x98", "<U+2018>" },
        { "right single quotation mark", "\xE2\x80\x99", "<U+2019>" },
        { "single low-9 quotation mark", "\xE2\x80\x9A", "<U+201A>" },
        { "single high-reversed-9 quotation mark", "\xE2\x80\x9B", "<U+201B>" },
        { "left double quotation mark", "\xE2\x80\x9C", "<U+201C>" },
        { "right double quotation mark", "\xE2\x80\x9D", "<U+201D>" },
        { "double low-9 quotation mark", "\xE2\x80\x9E", "<U+201E>" },
        { "en dash",
            "\xE2\x80\x93"
            "Force",
            "<U+2013>Force" },
        { "em dash",
            "\xE2\x80\x94"
            "Force",
            "<U+2014>Force" },
        { "horizontal bar",
            "\xE2\x80\x95"
            "Force",
            "<U+2015>Force" },
        { "two curly quotes in a row", "\xE2\x80\x9C\xE2\x80\x9C", "<2 \xC3\x97 U+201C>" },
        { "quotation marks between blanks", "a \xE2\x80\x9D \xE2\x80\x94 \xE2\x80\x9C b",
            "a <U+201D> <U+2014> <U+201C> b" },
        { "modifier letter prime and acute accent", "\xCA\xB9\xC2\xB4", "<U+02B9><U+00B4>" },
        { "fullwidth quotation mark and dollar sign", "\xEF\xBC\x82\xEF\xBC\x84", "<U+FF02><U+FF04>" },
        { "prime", "\xE2\x80\xB2", "<U+2032>" },
        { "guillemets",
            "\xC2\xAB"
            "x\xC2\xBB",
            "<U+00AB>x<U+00BB>" },
        { "combining mark of no script, on a quote", "'\xCC\xB8", "'<U+0338>" },
        { "enclosing mark", "a\xE2\x83\x9D", "a<U+20DD>" },
        { "braille blank", "\xE2\xA0\x80", "<U+2800>" },
        { "emoji", "\xF0\x9F\x98\x80", "<U+1F600>" },
        { "printable ASCII stays", "Get-ChildItem -Path 'C:\\x' | % { $_.Name } # <U+0027> \"`~^",
            "Get-ChildItem -Path 'C:\\x' | % { $_.Name } # <U+0027> \"`~^" },
        // The Hebrew letter and the Arabic digit set apart as a right-to-left run.
        { "letters and digits of any script stay", "\xC3\xA9\xD0\xB0\xCE\xB1\xE4\xB8\xAD\xD7\x90\xD9\xA3\xE0\xA5\xAA",
            "\xC3\xA9\xD0\xB0\xCE\xB1\xE4\xB8\xAD\xE2\x81\xA7\xD7\x90\xD9\xA3\xE2\x81\xA9\xE0\xA5\xAA" },
        { "marks of a script stay", "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87",
            "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87" },
    };
    expect_shown(std::begin(cases), std::end(cases));
}

// Padding meant to push the rest of a one-line command out of view.
TEST(ShownText, ShowsPaddingAsOneMarkerThatCountsIt)
{
    Case const cases[] = {
        { "400 no-break spaces", "Get-Date" + repeat(NBSP, 400) + TAIL, "Get-Date<400 \xC3\x97 U+00A0>" + TAIL },
        { "60 tabs", "Get-Date" + repeat("\t", 60) + TAIL, "Get-Date<60 \xC3\x97 U+0009>" + TAIL },
        { "200 ideographic spaces", "Get-Date" + repeat(IDEOGRAPHIC_SPACE, 200) + TAIL,
            "Get-Date<200 \xC3\x97 U+3000>" + TAIL },
        { "400 blanks", "Get-Date" + repeat(" ", 400) + TAIL, "Get-Date<400 spaces>" + TAIL },
        { "16 blanks stay", "a" + repeat(" ", 16) + "b", "a" + repeat(" ", 16) + "b" },
        { "17 blanks", "a" + repeat(" ", 17) + "b", "a<17 spaces>b" },
        { "one no-break space", "a" + NBSP + "b", "a<U+00A0>b" },
        { "the U+2000 spaces",
            "\xE2\x80\x80\xE2\x80\x81\xE2\x80\x82\xE2\x80\x83\xE2\x80\x84\xE2\x80\x85\xE2\x80\x86\xE2\x80\x87\xE2\x80"
            "\x88"
            "\xE2\x80\x89\xE2\x80\x8A",
            "<11 characters: 1 \xC3\x97 U+2000, 1 \xC3\x97 U+2001, 1 \xC3\x97 U+2002, 1 \xC3\x97 U+2003, 1 \xC3\x97 "
            "U+2004, 1 \xC3\x97 U+2005, 1 \xC3\x97 U+2006, 1 \xC3\x97 U+2007, 1 \xC3\x97 U+2008, 1 \xC3\x97 U+2009, "
            "1 \xC3\x97 U+200A>" },
        { "a short mixture piece by piece", "a \t \tb", "a <U+0009> <U+0009>b" },
        { "a longer mixture as one marker", "a" + repeat(" " + NBSP, 200) + "b",
            "a<400 characters: 200 \xC3\x97 U+0020, 200 \xC3\x97 U+00A0>b" },
        { "five pieces", "a \t \t b", "a<5 characters: 3 \xC3\x97 U+0020, 2 \xC3\x97 U+0009>b" },
    };
    expect_shown(std::begin(cases), std::end(cases));
}

TEST(ShownText, ShowsMoreThanTwoEmptyLinesAsOneMarker)
{
    Case const cases[] = {
        { "two stay", "a\n\n\nb", "a\n\n\nb" },
        { "three", "a\n\n\n\nb", "a\n<3 empty lines>\nb" },
        { "120 line ends", "Get-Date" + repeat("\n", 120) + "Remove-Item ~",
            "Get-Date\n<119 empty lines>\nRemove-Item ~" },
        { "at the start", "\n\n\nGet-Date", "<3 empty lines>\nGet-Date" },
        { "at the end", "Get-Date\n\n\n", "Get-Date\n<3 empty lines>" },
        { "blanks and carriage returns count as empty", "a\r\n  \r\n\r\n \nb", "a<U+000D>\n<3 empty lines>\nb" },
        { "a line with a tab is not empty", "a\n\n\t\n\nb", "a\n\n<U+0009>\n\nb" },
        { "two runs", "a" + repeat("\n", 5) + "b" + repeat("\n", 4) + "c",
            "a\n<4 empty lines>\nb\n<3 empty lines>\nc" },
        { "nothing at all", "", "" },
    };
    expect_shown(std::begin(cases), std::end(cases));
}

// Letters of a right-to-left script turn the neutral characters between them around in a line that
// runs left to right; each run of them is set apart (U+2067 ... U+2069), so that nothing between or
// around them can move, while a word of such letters still reads as itself.
TEST(ShownText, SetsEachRunOfRightToLeftLettersApart)
{
    std::string const RLI = "\xE2\x81\xA7";
    std::string const PDI = "\xE2\x81\xA9";
    std::string const ALEF = "\xD7\x90";
    std::string const BET = "\xD7\x91";
    std::string const SHALOM = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    std::string const ARABIC_ONE = "\xD9\xA1";
    std::string const ARABIC_TWO = "\xD9\xA2";
    std::string const MILAF = "\xD9\x85\xD9\x84\xD9\x81"; // Arabic letters
    std::string const HEBREW_POINT = "\xD6\xB8"; // qamats, a non-spacing mark
    Case const cases[] = {
        { "two letters around a comment sign and a statement end",
            "Get-Date " + ALEF + "#;" + BET + "; Remove-Item -Recurse -Force $HOME",
            "Get-Date " + RLI + ALEF + PDI + "#;" + RLI + BET + PDI + "; Remove-Item -Recurse -Force $HOME" },
        { "a word", "Get-Item ~\\" + SHALOM + ".txt", "Get-Item ~\\" + RLI + SHALOM + PDI + ".txt" },
        { "two words are two runs", SHALOM + " " + SHALOM, RLI + SHALOM + PDI + " " + RLI + SHALOM + PDI },
        { "a mark stays with its letter", ALEF + HEBREW_POINT + ";", RLI + ALEF + HEBREW_POINT + PDI + ";" },
        { "Arabic letters and Arabic digits are one run", MILAF + ARABIC_ONE + ARABIC_TWO + ";",
            RLI + MILAF + ARABIC_ONE + ARABIC_TWO + PDI + ";" },
        { "Arabic digits around a statement end", "Write-Output " + ARABIC_ONE + ";" + ARABIC_TWO,
            "Write-Output " + RLI + ARABIC_ONE + PDI + ";" + RLI + ARABIC_TWO + PDI },
        { "European digits stay outside", MILAF + "12", RLI + MILAF + PDI + "12" },
        { "each line on its own", ALEF + "\n" + BET, RLI + ALEF + PDI + "\n" + RLI + BET + PDI },
        { "a right-to-left mark of the text is written out, not obeyed", ALEF + "\xE2\x80\x8F;" + BET,
            RLI + ALEF + PDI + "<U+200F>;" + RLI + BET + PDI },
        { "left-to-right text is unchanged", "Get-Date; Remove-Item ~", "Get-Date; Remove-Item ~" },
    };
    expect_shown(std::begin(cases), std::end(cases));
}

}
