#include "support/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#    include <io.h>
#    include <windows.h>
#else
#    include <unistd.h>
#endif

namespace vaxo {

namespace {

Error error_from(std::error_code const& code)
{
    return make_error(code.message() + " (os error " + std::to_string(code.value()) + ")");
}

std::string temporary_prefix(std::filesystem::path const& path)
{
    std::string prefix = ".";
    prefix += path.filename().string();
    prefix += ".tmp";
    return prefix;
}

// Several threads may replace files of the same folder; each gets a name of its own.
std::filesystem::path temporary_sibling(std::filesystem::path const& path)
{
    static std::atomic<unsigned> counter { 0 };
    static unsigned const salt = std::random_device {}();
    std::string name = temporary_prefix(path);
    name += std::to_string(salt) + "-" + std::to_string(counter.fetch_add(1));
    return path.parent_path() / name;
}

bool flush_to_disk(std::FILE* file)
{
    if (std::fflush(file) != 0)
        return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

Status write_new_file(std::filesystem::path const& path, std::string_view bytes)
{
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"wb");
#else
    std::FILE* file = std::fopen(path.c_str(), "wb");
#endif
    if (!file)
        return error_from(std::error_code(errno, std::generic_category()));
    bool const written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && flush_to_disk(file);
    int const write_errno = errno;
    bool const closed = std::fclose(file) == 0;
    if (!written || !closed)
        return error_from(std::error_code(write_errno ? write_errno : EIO, std::generic_category()));
    return {};
}

Status rename_over(std::filesystem::path const& from, std::filesystem::path const& to)
{
#ifdef _WIN32
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return error_from(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
    return {};
#else
    std::error_code code;
    std::filesystem::rename(from, to, code);
    if (code)
        return error_from(code);
    return {};
#endif
}

}

Status replace_file_contents(std::filesystem::path const& path, std::string_view bytes)
{
    auto const temporary = temporary_sibling(path);
    Status status = write_new_file(temporary, bytes);
    if (status)
        status = rename_over(temporary, path);
    if (!status) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    return status;
}

void remove_leftover_temporaries(std::filesystem::path const& path)
{
    // Only names of the exact form temporary_sibling makes: the prefix, digits, "-", digits.
    auto const prefix = temporary_prefix(path);
    auto const is_digits = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    std::error_code error;
    std::filesystem::directory_iterator entries(path.parent_path(), error);
    if (error)
        return;
    for (auto const& entry : entries) {
        std::string const name = entry.path().filename().string();
        std::string_view rest(name);
        if (!rest.starts_with(prefix))
            continue;
        rest.remove_prefix(prefix.size());
        auto const dash = rest.find('-');
        if (dash == std::string_view::npos || !is_digits(rest.substr(0, dash)) || !is_digits(rest.substr(dash + 1)))
            continue;
        std::error_code ignored;
        if (entry.is_regular_file(ignored) && !entry.is_symlink(ignored))
            std::filesystem::remove(entry.path(), ignored);
    }
}

}
