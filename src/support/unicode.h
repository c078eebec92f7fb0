#pragma once

#include <string>
#include <string_view>

namespace vaxo {

// Unicode character properties and case mapping, by ICU. Input is UTF-8; invalid bytes count as U+FFFD.
bool is_white_space(char32_t c);
bool is_alphanumeric(char32_t c);

// Removes Unicode White_Space at both ends.
std::string trim(std::string_view text);

// Full Unicode lower-casing (root locale), so one character may become several.
std::string to_lower(std::string_view text);

// The text with every control character and line or paragraph separator turned into a blank, so
// that it shows as one line.
std::string on_one_line(std::string_view text);

// How a character is shown where a text must be read exactly as it runs (a command to confirm).
enum class CharacterShown {
    // Printable ASCII other than the blank, and the letters, digits and combining marks of a script
    // that Unicode's security data (through ICU) recommends for identifiers and does not take for a
    // look-alike of ASCII punctuation or symbols (a Hebrew yod or a saltillo passes for a quote).
    itself,
    // White space, and what shows nothing: controls, format characters such as the bidirectional
    // controls and the zero-width ones, other default-ignorable characters.
    blank,
    // Everything else: punctuation, symbols and signs outside ASCII, some of which a reader would
    // take for syntax (curly quotes, dashes), modifier letters, which pass for quotes and accents,
    // combining marks of no script of their own, which can disguise the character they sit on, and
    // the letters that pass for ASCII punctuation or are not recommended for identifiers.
    code_point,
};
CharacterShown how_shown(char32_t c);

// Whether a word (letters, digits and marks) mixes scripts beyond what Unicode's restriction levels
// call highly restrictive (through ICU's spoof checker): Latin with Cyrillic, Greek or Hebrew
// letters, say, or digits of two systems; Latin with the Han, kana and Hangul of Chinese, Japanese
// and Korean does not count.
bool mixes_scripts(std::u32string_view word);

// How a character takes part in a run of right-to-left text: letters of a right-to-left script and
// Arabic digits make one; a non-spacing mark stays in the run it follows; anything else ends it.
enum class RightToLeft { starts, continues, ends };
RightToLeft right_to_left_part(char32_t c);

}
