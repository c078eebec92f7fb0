#include "support/shown_text.h"

#include "support/ascii.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vaxo {

namespace {

    constexpr std::string_view TIMES = " \xC3\x97 "; // " × "
    constexpr char32_t RIGHT_TO_LEFT_ISOLATE = 0x2067;
    constexpr char32_t POP_DIRECTIONAL_ISOLATE = 0x2069;

    // Several of one character in a row.
    struct Piece {
        char32_t c = 0;
        std::size_t count = 0;
    };

    std::string code_point_name(char32_t c)
    {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
        return name;
    }

    void append_piece(std::string& out, Piece const& piece)
    {
        if (piece.c == U' ') {
            if (piece.count <= MOST_SPACES_SHOWN)
                out.append(piece.count, ' ');
            else
                out += "<" + std::to_string(piece.count) + " spaces>";
            return;
        }
        out += '<';
        if (piece.count > 1)
            out += std::to_string(piece.count) + std::string(TIMES);
        out += code_point_name(piece.c) + ">";
    }

    // A row of white space and invisible characters: piece by piece while it is short, else one
    // marker that counts each kind in the order they first come.
    void append_blank_row(std::string& out, std::vector<Piece> const& pieces)
    {
        if (pieces.size() <= MOST_BLANK_PIECES_SHOWN) {
            for (Piece const& piece : pieces)
                append_piece(out, piece);
            return;
        }
        std::vector<Piece> kinds;
        std::size_t total = 0;
        for (Piece const& piece : pieces) {
            total += piece.count;
            auto kind = std::find_if(kinds.begin(), kinds.end(), [&](Piece const& k) { return k.c == piece.c; });
            if (kind == kinds.end())
                kinds.push_back(piece);
            else
                kind->count += piece.count;
        }
        out += "<" + std::to_string(total) + " characters: ";
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            if (i > 0)
                out += ", ";
            out += std::to_string(kinds[i].count) + std::string(TIMES) + code_point_name(kinds[i].c);
        }
        out += '>';
    }

    // Pieces of one character in a row; a new character starts a new piece.
    void add_to_pieces(std::vector<Piece>& pieces, char32_t c)
    {
        if (!pieces.empty() && pieces.back().c == c)
            ++pieces.back().count;
        else
            pieces.push_back({ c, 1 });
    }

    // Each run of right-to-left letters set apart in an isolate of its own. In a line laid out left
    // to right, such letters take the neutral characters between them (blanks, punctuation) into
    // their own order, so ";" could be drawn before a "#" that comes first; an isolate counts as one
    // neutral character to the line around it, so everything outside the runs keeps its order while
    // a word of the script still reads as itself. Only what is shown as itself is looked at here:
    // every other character is already written out in ASCII.
    std::string isolate_right_to_left(std::string_view shown)
    {
        std::string out;
        bool in_run = false;
        for (std::size_t pos = 0; pos < shown.size();) {
            char32_t const c = next_code_point(shown, pos).value_or(REPLACEMENT_CHARACTER);
            RightToLeft const part = right_to_left_part(c);
            if (part == RightToLeft::starts && !in_run)
                append_utf8(out, RIGHT_TO_LEFT_ISOLATE);
            if (part == RightToLeft::ends && in_run)
                append_utf8(out, POP_DIRECTIONAL_ISOLATE);
            in_run = part == RightToLeft::starts || (in_run && part == RightToLeft::continues);
            append_utf8(out, c);
        }
        if (in_run)
            append_utf8(out, POP_DIRECTIONAL_ISOLATE);
        return out;
    }

    bool in_word(char32_t c, CharacterShown kind)
    {
        return kind == CharacterShown::itself && (c >= 0x80 || is_ascii_letter(c) || is_ascii_digit(c));
    }

    // How each character of the line is shown. A word that mixes scripts is marked by writing out
    // each of its characters outside ASCII: the odd letter of another script stands out where it
    // is, and a Latin word with a Cyrillic "a" cannot pass for the Latin word.
    std::vector<CharacterShown> kinds_of(std::u32string_view line)
    {
        std::vector<CharacterShown> kinds;
        kinds.reserve(line.size());
        for (char32_t const c : line)
            kinds.push_back(how_shown(c));
        for (std::size_t start = 0; start < line.size();) {
            std::size_t end = start;
            bool beyond_ascii = false;
            for (; end < line.size() && in_word(line[end], kinds[end]); ++end)
                beyond_ascii = beyond_ascii || line[end] >= 0x80;
            if (beyond_ascii && mixes_scripts(line.substr(start, end - start))) {
                for (std::size_t i = start; i < end; ++i) {
                    if (line[i] >= 0x80)
                        kinds[i] = CharacterShown::code_point;
                }
            }
            start = end == start ? end + 1 : end;
        }
        return kinds;
    }

    std::string shown_line(std::u32string_view line)
    {
        std::string out;
        std::vector<Piece> row; // the characters not shown as themselves since the last one that is
        CharacterShown row_kind = CharacterShown::itself;
        std::vector<CharacterShown> const kinds = kinds_of(line);
        auto const end_row = [&] {
            if (row_kind == CharacterShown::blank)
                append_blank_row(out, row);
            else
                std::for_each(row.begin(), row.end(), [&](Piece const& piece) { append_piece(out, piece); });
            row.clear();
        };
        for (std::size_t i = 0; i < line.size(); ++i) {
            char32_t const c = line[i];
            CharacterShown const kind = kinds[i];
            if (kind != row_kind)
                end_row();
            row_kind = kind;
            if (kind == CharacterShown::itself)
                append_utf8(out, c);
            else
                add_to_pieces(row, c);
        }
        end_row();
        return isolate_right_to_left(out);
    }

    bool is_empty_line(std::u32string_view line)
    {
        return std::all_of(line.begin(), line.end(), [](char32_t c) { return c == U' ' || c == U'\r'; });
    }

    std::vector<std::u32string_view> lines_of(std::u32string_view text)
    {
        std::vector<std::u32string_view> lines;
        std::size_t start = 0;
        for (std::size_t end = text.find(U'\n'); end != std::u32string_view::npos; end = text.find(U'\n', start)) {
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        lines.push_back(text.substr(start));
        return lines;
    }

}

std::string shown_text(std::string_view text)
{
    std::u32string const decoded = to_utf32(text);
    std::vector<std::u32string_view> const lines = lines_of(decoded);
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t empty = 0;
        while (i + empty < lines.size() && is_empty_line(lines[i + empty]))
            ++empty;
        if (empty > MOST_EMPTY_LINES_SHOWN) {
            shown.push_back("<" + std::to_string(empty) + " empty lines>");
            i += empty;
            continue;
        }
        for (std::size_t end = i + std::max<std::size_t>(empty, 1); i < end; ++i)
            shown.push_back(shown_line(lines[i]));
    }
    std::string out;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i > 0)
            out += '\n';
        out += shown[i];
    }
    return out;
}

}
