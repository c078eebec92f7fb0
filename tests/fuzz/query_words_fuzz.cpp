#include "actions/file_search.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Words are pieces of the query of two bytes or more, none holding white space.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const input(reinterpret_cast<char const*>(data), size);
    std::size_t total = 0;
    for (auto const& word : vaxo::actions::query_words(input)) {
        if (word.size() < 2 || input.find(word) == std::string_view::npos)
            std::abort();
        total += word.size();
        for (std::size_t pos = 0; pos < word.size();) {
            auto const c = vaxo::next_code_point(word, pos);
            if (c && vaxo::is_white_space(*c))
                std::abort();
        }
    }
    if (total > input.size())
        std::abort();
    return 0;
}
