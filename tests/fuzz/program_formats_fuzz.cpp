#include "os/program_formats.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Any file content, cut at every point: when the whole is a program, each head of it that is read
// in its place is taken for one too, so no program is opened because only its head was read.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string_view const content(reinterpret_cast<char const*>(data), size);
    if (!vaxo::os::may_be_program(content, true))
        return 0;
    for (std::size_t cut = 0; cut < content.size(); ++cut) {
        if (!vaxo::os::may_be_program(content.substr(0, cut), false))
            std::abort();
    }
    return 0;
}
