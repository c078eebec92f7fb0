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

// Several threads may replace files of the same folder; each gets a name of its own.
std::filesystem::path temporary_sibling(std::filesystem::path const& path)
{
    static std::atomic<unsigned> counter { 0 };
    static unsigned const salt = std::random_device {}();
    // Appended piece by piece: g++ 12 warns wrongly (-Wrestrict) about "literal" + string at -O3.
    std::string name = ".";
    name += path.filename().string();
    name += ".tmp" + std::to_string(salt) + "-" + std::to_string(counter.fetch_add(1));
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

}
