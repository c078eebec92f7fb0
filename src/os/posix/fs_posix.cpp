#include "os/fs.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vaxo::os {

std::string os_error_text(int code)
{
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

std::string os_error_text(std::error_code const& error)
{
    if (error.category() == std::system_category() || error.category() == std::generic_category())
        return os_error_text(error.value());
    return error.message();
}

Result<std::filesystem::path> canonicalize_path(std::filesystem::path const& path)
{
    // realpath resolves every link and fails on a missing path, as the caller expects.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return make_error(os_error_text(errno));
    return std::filesystem::path(resolved.get());
}

}
