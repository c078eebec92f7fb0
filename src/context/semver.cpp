#include "context/semver.h"

#include "support/ascii.h"

#include <charconv>

namespace vaxo::context {

namespace {

    bool is_identifier_char(char c)
    {
        return is_ascii_digit(c) || is_ascii_letter(c) || c == '-';
    }

    Result<std::uint64_t> parse_number(std::string_view text, char const* what)
    {
        if (text.empty())
            return make_error(std::string("empty ") + what + " version number");
        if (text.size() > 1 && text[0] == '0')
            return make_error(std::string("leading zero in ") + what + " version number");
        // from_chars takes no sign for an unsigned number and reads the digits up to the first other
        // character, so a number too large is told before a character that does not belong.
        std::uint64_t value = 0;
        auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc::result_out_of_range)
            return make_error(std::string(what) + " version number is too large");
        if (error != std::errc {} || end != text.data() + text.size())
            return make_error(std::string("unexpected character in ") + what + " version number");
        return value;
    }

    // Dot-separated identifiers; pre-release numeric identifiers must not have leading zeros.
    Result<std::vector<std::string>> parse_identifiers(std::string_view text, bool numeric_rule, char const* what)
    {
        std::vector<std::string> out;
        std::size_t start = 0;
        while (true) {
            std::size_t const dot = text.find('.', start);
            std::string_view const part
                = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
            if (part.empty())
                return make_error(std::string("empty ") + what + " identifier");
            bool all_digits = true;
            for (char c : part) {
                if (!is_identifier_char(c))
                    return make_error(std::string("invalid character in ") + what + " identifier");
                all_digits = all_digits && is_ascii_digit(c);
            }
            if (numeric_rule && all_digits && part.size() > 1 && part[0] == '0')
                return make_error(std::string("leading zero in ") + what + " identifier");
            out.emplace_back(part);
            if (dot == std::string_view::npos)
                return out;
            start = dot + 1;
        }
    }

}

Result<SemanticVersion> parse_semver(std::string_view text)
{
    SemanticVersion version;
    std::size_t const plus = text.find('+');
    std::string_view const before_build = text.substr(0, plus);
    if (plus != std::string_view::npos) {
        auto build = parse_identifiers(text.substr(plus + 1), false, "build metadata");
        if (!build)
            return build.error();
        version.build = std::move(build.value());
    }
    std::size_t const dash = before_build.find('-');
    std::string_view const core = before_build.substr(0, dash);
    if (dash != std::string_view::npos) {
        auto pre = parse_identifiers(before_build.substr(dash + 1), true, "pre-release");
        if (!pre)
            return pre.error();
        version.pre_release = std::move(pre.value());
    }
    std::size_t const first = core.find('.');
    std::size_t const second = first == std::string_view::npos ? first : core.find('.', first + 1);
    if (second == std::string_view::npos)
        return make_error("a version needs major, minor and patch numbers");
    auto major = parse_number(core.substr(0, first), "major");
    if (!major)
        return major.error();
    auto minor = parse_number(core.substr(first + 1, second - first - 1), "minor");
    if (!minor)
        return minor.error();
    auto patch = parse_number(core.substr(second + 1), "patch");
    if (!patch)
        return patch.error();
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

}
