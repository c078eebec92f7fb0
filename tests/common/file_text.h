#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vaxo::testing {

// The file's bytes as they are on disk, line ends untouched. A file that is not there (yet) reads
// as empty, so that a test can wait for what its program is about to write.
inline std::string read_file(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in)
        bytes << in.rdbuf();
    return bytes.str();
}

// Makes the file hold exactly `bytes`, with its folders made first. A write that fails throws: a
// test that went on with a file it takes for written would fail far from the cause.
inline void write_file(std::filesystem::path const& path, std::string_view bytes)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

}
