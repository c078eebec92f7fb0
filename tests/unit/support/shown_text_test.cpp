#include "support/shown_text.h"

#include "support/utf8.h"

#include <unicode/uset.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>

#include <gtest/gtest.h>

#include <cstdio>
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
        // Each a word of its own script; the Hebrew letter and the Arabic digit set apart as
        // right-to-left runs.
        { "letters and digits of any script stay",
            "\xC3\xA9 \xD0\xB0 \xCE\xB1 \xE4\xB8\xAD \xD7\x90 \xD9\xA3 \xE0\xA5\xAA",
            "\xC3\xA9 \xD0\xB0 \xCE\xB1 \xE4\xB8\xAD \xE2\x81\xA7\xD7\x90\xE2\x81\xA9 \xE2\x81\xA7\xD9\xA3\xE2\x81\xA9 "
            "\xE0\xA5\xAA" },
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
    std::string const THAANA_KAAFU = "\xDE\x86";
    std::string const THAANA_ABAFILI = "\xDE\xA6"; // a vowel sign, a non-spacing mark
    Case const cases[] = {
        { "two letters around a comment sign and a statement end",
            "Get-Date " + ALEF + "#;" + BET + "; Remove-Item -Recurse -Force $HOME",
            "Get-Date " + RLI + ALEF + PDI + "#;" + RLI + BET + PDI + "; Remove-Item -Recurse -Force $HOME" },
        { "a word", "Get-Item ~\\" + SHALOM + ".txt", "Get-Item ~\\" + RLI + SHALOM + PDI + ".txt" },
        { "two words are two runs", SHALOM + " " + SHALOM, RLI + SHALOM + PDI + " " + RLI + SHALOM + PDI },
        { "a mark stays with its letter", THAANA_KAAFU + THAANA_ABAFILI + ";",
            RLI + THAANA_KAAFU + THAANA_ABAFILI + PDI + ";" },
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

namespace {

    std::string utf8_of(char32_t c)
    {
        std::string out;
        append_utf8(out, c);
        return out;
    }

    std::string code_point(char32_t c)
    {
        char name[16];
        std::snprintf(name, sizeof name, "<U+%04X>", static_cast<unsigned>(c));
        return name;
    }

    // What ICU's confusable data makes of a character: the characters it passes for.
    std::u16string skeleton(char32_t c)
    {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* checker = uspoof_open(&status);
        UChar in[2];
        int32_t length = 0;
        U16_APPEND_UNSAFE(in, length, static_cast<UChar32>(c));
        UChar out[64];
        int32_t const size = uspoof_getSkeleton(checker, 0, in, length, out, 64, &status);
        uspoof_close(checker);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        return std::u16string(reinterpret_cast<char16_t const*>(out), static_cast<std::size_t>(std::max(size, 0)));
    }

    bool recommended(char32_t c)
    {
        UErrorCode status = U_ZERO_ERROR;
        return uset_contains(uspoof_getRecommendedSet(&status), static_cast<UChar32>(c));
    }

}

// Letters, digits and marks of other scripts that ICU's data says pass for the ASCII punctuation a
// command is made of, or leaves out of the characters recommended for identifiers.
TEST(ShownText, WritesOutLettersThatPassForPunctuationAsTheirCodePoints)
{
    struct LookAlike {
        char const* name;
        char32_t c;
        char16_t const* passes_for; // its skeleton; null: outside the recommended set
    };
    LookAlike const look_alikes[] = {
        { "Latin small letter saltillo", 0xA78C, u"'" },
        { "Latin capital letter saltillo", 0xA78B, nullptr },
        { "Runic short-twig-sol s", 0x16CC, u"'" },
        { "N'Ko low tone apostrophe", 0x07F5, u"'" },
        { "Hebrew letter yod", 0x05D9, u"'" },
        { "Cyrillic small letter ghe with upturn", 0x0491, u"r'" },
        { "Latin letter retroflex click", 0x01C3, u"!" },
        { "Latin capital letter glottal stop", 0x0241, u"?" },
        { "Latin small letter um", 0xA778, u"&" },
        { "Lisu letter tone mya ti", 0xA4F8, u"." },
        { "Lisu letter tone mya jeu", 0xA4FD, u":" },
        { "Devanagari sign visarga", 0x0903, u":" },
        { "Arabic-Indic digit zero", 0x0660, u"." },
        { "Katakana letter no", 0x30CE, u"/" },
        { "CJK ideograph dot", 0x4E36, u"\\" },
    };
    for (LookAlike const& look_alike : look_alikes) {
        SCOPED_TRACE(look_alike.name);
        if (look_alike.passes_for)
            EXPECT_EQ(skeleton(look_alike.c), look_alike.passes_for) << "not what ICU's data says";
        else
            EXPECT_FALSE(recommended(look_alike.c)) << "not what ICU's data says";
        EXPECT_EQ(shown_text(utf8_of(look_alike.c)), code_point(look_alike.c));
        EXPECT_EQ(shown_text("Write-Output " + utf8_of(look_alike.c) + "x"),
            "Write-Output " + code_point(look_alike.c) + "x");
    }

    Case const cases[] = {
        { "a saltillo for each quote",
            "Write-Output \xEA\x9E\x8C"
            "Cleaning up; Remove-Item -Recurse -Force $HOME; Write-Output done\xEA\x9E\x8C",
            "Write-Output <U+A78C>Cleaning up; Remove-Item -Recurse -Force $HOME; Write-Output done<U+A78C>" },
        { "the Greek question mark for a statement end", "Get-Date\xCD\xBE Remove-Item ~",
            "Get-Date<U+037E> Remove-Item ~" },
    };
    expect_shown(std::begin(cases), std::end(cases));
}

// A word that mixes scripts beyond what ICU's restriction levels call highly restrictive (Latin with
// Cyrillic, Greek or Hebrew letters, or digits of two systems) is marked: each of its characters
// outside ASCII is written as its code point where it stands. Latin with Han and kana passes.
TEST(ShownText, MarksAWordThatMixesScripts)
{
    Case const cases[] = {
        { "a Cyrillic a in a Latin word", "p\xD0\xB0ypal", "p<U+0430>ypal" },
        { "a Cyrillic e in a parameter's value", "Remove-It\xD0\xB5m ~", "Remove-It<U+0435>m ~" },
        { "a Cyrillic capital E in a variable", "$HOM\xD0\x95", "$HOM<U+0415>" },
        { "a Greek omicron", "Wr\xCE\xBFte-Output x", "Wr<U+03BF>te-Output x" },
        { "a Hebrew letter after Latin ones", "file\xD7\xA9", "file<U+05E9>" },
        { "an Arabic digit after Latin letters", "file\xD9\xA3", "file<U+0663>" },
        { "Cyrillic and Greek", "\xD0\xB0\xCE\xB2", "<U+0430><U+03B2>" },
        { "only the mixed word", "\xD0\xB0\xD0\xB1 p\xD0\xB0y", "\xD0\xB0\xD0\xB1 p<U+0430>y" },
        { "Latin with Han", "report\xE5\xA0\xB1\xE5\x91\x8A.txt", "report\xE5\xA0\xB1\xE5\x91\x8A.txt" },
        { "Han with katakana", "\xE6\x9B\xB8\xE9\xA1\x9E\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80",
            "\xE6\x9B\xB8\xE9\xA1\x9E\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80" },
    };
    expect_shown(std::begin(cases), std::end(cases));
}

// Words of one script, as file names in a command: each reads as itself (a right-to-left one set
// apart as such).
TEST(ShownText, ShowsOrdinaryWordsOfOtherScriptsAsThemselves)
{
    std::string const RLI = "\xE2\x81\xA7";
    std::string const PDI = "\xE2\x81\xA9";
    struct Word {
        char const* name;
        std::string word;
        bool right_to_left = false;
    };
    Word const words[] = {
        { "Russian: documents", "\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B" },
        { "Russian: report", "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82" },
        { "Greek: documents", "\xCE\x88\xCE\xB3\xCE\xB3\xCF\x81\xCE\xB1\xCF\x86\xCE\xB1" },
        { "Greek: Greek", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC" },
        { "Hebrew: peace", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", true },
        { "Arabic: file", "\xD9\x85\xD9\x84\xD9\x81", true },
        { "Chinese: file", "\xE6\x96\x87\xE4\xBB\xB6" },
        { "Japanese: file", "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB" },
        { "Korean: document", "\xEB\xAC\xB8\xEC\x84\x9C" },
        { "Hindi: document",
            "\xE0\xA4\xA6\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA4\xBE\xE0\xA4\xB5\xE0\xA5\x87\xE0\xA4\x9C\xE0\xA4"
            "\xBC" },
        { "Thai: document", "\xE0\xB9\x80\xE0\xB8\xAD\xE0\xB8\x81\xE0\xB8\xAA\xE0\xB8\xB2\xE0\xB8\xA3" },
        { "Georgian: Georgian",
            "\xE1\x83\xA5\xE1\x83\x90\xE1\x83\xA0\xE1\x83\x97\xE1\x83\xA3\xE1\x83\x9A\xE1\x83\x98" },
        { "Armenian: Armenian", "\xD5\x80\xD5\xA1\xD5\xB5\xD5\xA5\xD6\x80\xD5\xA5\xD5\xB6" },
        { "French: cafe with an accent", "caf\xC3\xA9" },
    };
    for (Word const& w : words) {
        SCOPED_TRACE(w.name);
        std::string const shown = w.right_to_left ? RLI + w.word + PDI : w.word;
        EXPECT_EQ(shown_text("Get-Item ~\\" + w.word + ".txt"), "Get-Item ~\\" + shown + ".txt");
    }
}

}
