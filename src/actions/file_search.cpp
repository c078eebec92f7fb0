#include "actions/file_search.h"

#include "os/fs.h"
#include "support/ascii.h"
#include "support/path_text.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace vaxo::actions {

namespace {

    // Pushed in this order onto a last-in, first-out stack, so Music is searched first.
    constexpr KnownFolder ROOTS[] = {
        KnownFolder::desktop,
        KnownFolder::documents,
        KnownFolder::downloads,
        KnownFolder::pictures,
        KnownFolder::videos,
        KnownFolder::music,
    };

    bool is_skipped(std::string_view name)
    {
        return name.starts_with('.') || name == "AppData" || name == "node_modules";
    }

    bool is_ascii(std::string_view text)
    {
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }

    // Most names are ASCII, whose full lower-casing is the plain one; only the rest goes through ICU.
    void lower_name(std::string_view name, std::string& out)
    {
        if (!is_ascii(name)) {
            out = to_lower(name);
            return;
        }
        out.assign(name);
        lower_ascii(out);
    }

    bool contains_all(std::string_view haystack, std::vector<std::string> const& words)
    {
        return std::all_of(words.begin(), words.end(),
            [haystack](std::string const& word) { return haystack.find(word) != std::string_view::npos; });
    }

#ifdef _WIN32
    std::string name_text(os::NativeStringView name)
    {
        return path_text(std::filesystem::path(name));
    }
#else
    std::string name_text(os::NativeStringView name)
    {
        if (is_ascii(name))
            return std::string(name);
        return decode_utf8_lossy(name);
    }
#endif

    struct Search {
        std::vector<std::string> words;
        std::vector<std::pair<std::filesystem::path, unsigned>> stack;
        std::size_t seen = 0;
        std::vector<std::string> hits;
        bool ended = false;
        std::string name;
        std::string lowered;

        // One entry of a listing; false ends the listing.
        bool visit(std::filesystem::path const& folder, unsigned depth, os::NativeStringView entry, os::EntryKind kind)
        {
            ++seen;
            if (seen > MAX_ENTRIES_SEEN || hits.size() >= MAX_HITS) {
                ended = true;
                return false;
            }
            name = name_text(entry);
            if (is_skipped(name))
                return true;
            lower_name(name, lowered);
            bool const hit = contains_all(lowered, words);
            bool const enter = depth < MAX_DEPTH && kind == os::EntryKind::folder;
            if (!hit && !enter)
                return true;
            std::filesystem::path full = folder / std::filesystem::path(entry);
            if (hit)
                hits.push_back(path_text(full));
            if (enter)
                stack.emplace_back(std::move(full), depth + 1);
            return true;
        }
    };

}

std::vector<std::string> query_words(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    auto const take_piece = [&](std::size_t end) {
        if (end - start > 1)
            words.emplace_back(text.substr(start, end - start));
    };
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t const here = pos;
        auto const c = next_code_point(text, pos);
        if (!c || !is_white_space(*c))
            continue;
        take_piece(here);
        start = pos;
    }
    take_piece(text.size());
    return words;
}

std::vector<std::string> find_files(platform::Folders& folders, std::string_view query, ListFolder const& list_folder)
{
    Search search;
    search.words = query_words(to_lower(query));
    if (search.words.empty())
        return {};
    for (auto const root : ROOTS) {
        if (auto folder = folders.known_folder(root))
            search.stack.emplace_back(std::move(*folder), 0);
    }
    while (!search.stack.empty() && !search.ended) {
        auto const folder = std::move(search.stack.back().first);
        unsigned const depth = search.stack.back().second;
        search.stack.pop_back();
        // A folder that cannot be listed is left out without a word.
        (void)list_folder(folder,
            [&](os::NativeStringView entry, os::EntryKind kind) { return search.visit(folder, depth, entry, kind); });
    }
    return std::move(search.hits);
}

}
