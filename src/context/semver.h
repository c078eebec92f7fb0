#pragma once

#include "support/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vaxo::context {

// A version by Semantic Versioning 2.0.0.
struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;
    std::vector<std::string> build;
    bool operator==(SemanticVersion const&) const = default;
};

Result<SemanticVersion> parse_semver(std::string_view text);

}
