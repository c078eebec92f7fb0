#include "support/unicode.h"

#include "support/utf8.h"

#ifdef _WIN32
// Windows carries ICU's C API as a system library; its SDK declares it in this one header.
#include <icu.h>
#else
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>
#endif

#include <algorithm>
#include <array>
#include <vector>

namespace vaxo {

bool is_white_space(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool is_alphanumeric(char32_t c)
{
    auto const cp = static_cast<UChar32>(c);
    return u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) || u_isdigit(cp) || u_charType(cp) == U_LETTER_NUMBER
        || u_charType(cp) == U_OTHER_NUMBER;
}

std::string trim(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Walk forward code point by code point; remember where the last non-blank one ended.
    std::size_t pos = 0;
    bool seen_content = false;
    while (pos < text.size()) {
        std::size_t const start = pos;
        auto const cp = next_code_point(text, pos).value_or(REPLACEMENT_CHARACTER);
        if (is_white_space(cp))
            continue;
        if (!seen_content)
            begin = start;
        seen_content = true;
        end = pos;
    }
    if (!seen_content)
        return {};
    return std::string(text.substr(begin, end - begin));
}

namespace {

    void append_utf16(std::u16string& out, char32_t c)
    {
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
            return;
        }
        out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }

}

std::string to_lower(std::string_view text)
{
    if (text.empty())
        return {};
    std::u16string source;
    source.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        append_utf16(source, next_code_point(text, pos).value_or(REPLACEMENT_CHARACTER));
    std::vector<UChar> lowered(source.size() * 3 + 16);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strToLower(lowered.data(), static_cast<int32_t>(lowered.size()),
        reinterpret_cast<UChar const*>(source.data()), static_cast<int32_t>(source.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        lowered.resize(static_cast<std::size_t>(length));
        status = U_ZERO_ERROR;
        length = u_strToLower(lowered.data(), length, reinterpret_cast<UChar const*>(source.data()),
            static_cast<int32_t>(source.size()), "", &status);
    }
    if (U_FAILURE(status))
        return std::string(text);
    std::string out;
    out.reserve(static_cast<std::size_t>(length));
    for (int32_t i = 0; i < length;) {
        UChar32 cp = 0;
        U16_NEXT(lowered.data(), i, length, cp);
        append_utf8(out, static_cast<char32_t>(cp));
    }
    return out;
}

namespace {

    bool is_control_or_separator(char32_t c)
    {
        auto const type = u_charType(static_cast<UChar32>(c));
        return type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
    }

    bool shows_nothing(char32_t c)
    {
        auto const cp = static_cast<UChar32>(c);
        return is_control_or_separator(c) || u_charType(cp) == U_FORMAT_CHAR
            || u_hasBinaryProperty(cp, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
    }

    bool is_letter_or_digit(char32_t c)
    {
        switch (u_charType(static_cast<UChar32>(c))) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_OTHER_LETTER:
        case U_DECIMAL_DIGIT_NUMBER:
            return true;
        default:
            return false;
        }
    }

    bool is_mark_of_a_script(char32_t c)
    {
        auto const cp = static_cast<UChar32>(c);
        auto const type = u_charType(cp);
        if (type != U_NON_SPACING_MARK && type != U_COMBINING_SPACING_MARK && type != U_ENCLOSING_MARK)
            return false;
        UErrorCode status = U_ZERO_ERROR;
        UScriptCode const script = uscript_getScript(cp, &status);
        return U_SUCCESS(status) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED
            && script != USCRIPT_UNKNOWN;
    }

    // ICU's spoof checker, for its data on which characters look like which (confusables.txt of
    // Unicode's security mechanisms) and which are recommended for identifiers, and for its
    // restriction levels of mixed scripts. Made once and only read after that, which ICU allows from
    // any number of threads; kept for the life of the process. Without ICU's data the checker is
    // missing, and every letter outside ASCII is written out rather than trusted.
    struct LookAlikes {
        USpoofChecker* checker = nullptr;
        USet const* recommended = nullptr;
    };

    LookAlikes make_look_alikes()
    {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* checker = uspoof_open(&status);
        // Latin with the Han, kana, Hangul and Bopomofo of Chinese, Japanese and Korean names is
        // ordinary; Latin with Cyrillic, Greek or any other script in one word is how a look-alike
        // of a Latin word is made. Digits of two systems in one word likewise.
        uspoof_setChecks(checker, USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS, &status);
        uspoof_setRestrictionLevel(checker, USPOOF_HIGHLY_RESTRICTIVE);
        USet const* recommended = uspoof_getRecommendedSet(&status);
        if (U_FAILURE(status) || recommended == nullptr) {
            if (checker != nullptr)
                uspoof_close(checker);
            return {};
        }
        return { checker, recommended };
    }

    LookAlikes const& look_alikes()
    {
        static LookAlikes const made = make_look_alikes();
        return made;
    }

    bool is_ascii_punctuation_or_symbol(char16_t c)
    {
        return c > u' ' && c < 0x7F && !(c >= u'0' && c <= u'9') && !(c >= u'a' && c <= u'z')
            && !(c >= u'A' && c <= u'Z');
    }

    // Whether ICU's data says the character may pass for another that matters: its skeleton (the
    // characters it is confusable with) holds ASCII punctuation or symbols, which would change what
    // PowerShell reads, or it is not recommended for identifiers at all.
    bool passes_for_another(char32_t c)
    {
        LookAlikes const& data = look_alikes();
        if (data.checker == nullptr || !uset_contains(data.recommended, static_cast<UChar32>(c)))
            return true;
        std::u16string in;
        append_utf16(in, c);
        std::array<UChar, 64> skeleton {};
        UErrorCode status = U_ZERO_ERROR;
        int32_t const length = uspoof_getSkeleton(data.checker, 0, reinterpret_cast<UChar const*>(in.data()),
            static_cast<int32_t>(in.size()), skeleton.data(), static_cast<int32_t>(skeleton.size()), &status);
        if (U_FAILURE(status))
            return true;
        return std::any_of(skeleton.begin(), skeleton.begin() + length,
            [](UChar u) { return is_ascii_punctuation_or_symbol(static_cast<char16_t>(u)); });
    }

    // The text with each character replaced by what `shown` makes of it.
    template<typename Shown> std::string each_shown(std::string_view text, Shown shown)
    {
        std::string out;
        out.reserve(text.size());
        for (std::size_t pos = 0; pos < text.size();)
            shown(out, next_code_point(text, pos).value_or(REPLACEMENT_CHARACTER));
        return out;
    }

}

std::string on_one_line(std::string_view text)
{
    return each_shown(
        text, [](std::string& out, char32_t c) { append_utf8(out, is_control_or_separator(c) ? U' ' : c); });
}

CharacterShown how_shown(char32_t c)
{
    if (c > U' ' && c < 0x7F)
        return CharacterShown::itself;
    if (is_white_space(c) || shows_nothing(c))
        return CharacterShown::blank;
    if ((is_letter_or_digit(c) || is_mark_of_a_script(c)) && !passes_for_another(c))
        return CharacterShown::itself;
    return CharacterShown::code_point;
}

bool mixes_scripts(std::u32string_view word)
{
    LookAlikes const& data = look_alikes();
    if (data.checker == nullptr)
        return true;
    std::u16string text;
    for (char32_t const c : word)
        append_utf16(text, c);
    UErrorCode status = U_ZERO_ERROR;
    int32_t const failed = uspoof_check2(
        data.checker, reinterpret_cast<UChar const*>(text.data()), static_cast<int32_t>(text.size()), nullptr, &status);
    return U_FAILURE(status) || (failed & (USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS)) != 0;
}

RightToLeft right_to_left_part(char32_t c)
{
    switch (u_charDirection(static_cast<UChar32>(c))) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_ARABIC_NUMBER:
        return RightToLeft::starts;
    case U_DIR_NON_SPACING_MARK:
        return RightToLeft::continues;
    default:
        return RightToLeft::ends;
    }
}

}
