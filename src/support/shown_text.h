#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vaxo {

// A text as it is shown where it must be read exactly as it runs, such as a command to confirm, so
// that nothing in it can pass for something else or push the rest out of view:
// - printable ASCII, letters, digits and the combining marks of a script stay as they are, and so
//   do line feeds, except what passes for another character (how_shown);
// - every other character is written as its code point, "<U+2018>": white space other than the
//   blank, characters that show nothing or turn the text around, and the punctuation, symbols and
//   modifier letters that could pass for syntax; several of one character in a row as one marker,
//   "<400 × U+00A0>";
// - in a word that mixes scripts (mixes_scripts), every character outside ASCII is written as its
//   code point, "p<U+0430>ypal";
// - more than MOST_SPACES_SHOWN blanks in a row become "<400 spaces>";
// - a row of white space and invisible characters that mixes more than MOST_BLANK_PIECES_SHOWN
//   pieces becomes one marker that counts each kind, "<400 characters: 200 × U+0020, 200 × U+00A0>";
// - more than MOST_EMPTY_LINES_SHOWN empty lines in a row (nothing on them but blanks and carriage
//   returns) become one line "<120 empty lines>";
// - each run of right-to-left letters (with Arabic digits and the marks on them) is put between
//   U+2067 and U+2069, so that, shown in a line laid out left to right, every character stands in
//   the order in which it runs while a word of such letters still reads as itself.
// Undecodable bytes count as U+FFFD.
std::string shown_text(std::string_view text);

// Blanks in a row that still read at a glance: a deep indentation.
inline constexpr std::size_t MOST_SPACES_SHOWN = 16;
// Empty lines in a row that still read as a paragraph break.
inline constexpr std::size_t MOST_EMPTY_LINES_SHOWN = 2;
// Pieces of one kind of white space or invisible character in one row: a tab beside a blank or two
// stays readable piece by piece; longer mixtures only come from padding.
inline constexpr std::size_t MOST_BLANK_PIECES_SHOWN = 4;

}
