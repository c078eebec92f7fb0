#include "os/program_formats.h"

#include <cstdint>

namespace vaxo::os {

namespace {

    constexpr std::string_view ELF_MAGIC = "\x7F"
                                           "ELF";
    constexpr std::string_view DOS_MAGIC = "MZ";
    constexpr std::string_view PE_SIGNATURE { "PE\0\0", 4 };
    // Where a Windows program's start holds the offset of its header (e_lfanew), four bytes,
    // little-endian.
    constexpr std::size_t HEADER_OFFSET_AT = 0x3C;

    // Whether the head starts with `magic`; one that ends inside it may still.
    bool starts_as(std::string_view head, std::string_view magic, bool whole)
    {
        if (head.size() >= magic.size())
            return head.starts_with(magic);
        return !whole && magic.starts_with(head);
    }

    bool may_be_windows_program(std::string_view head, bool whole)
    {
        if (!starts_as(head, DOS_MAGIC, whole))
            return false;
        if (head.size() < HEADER_OFFSET_AT + 4)
            return !whole;
        std::uint64_t offset = 0;
        for (std::size_t i = 0; i < 4; ++i)
            offset |= std::uint64_t { static_cast<unsigned char>(head[HEADER_OFFSET_AT + i]) } << (8 * i);
        if (offset + PE_SIGNATURE.size() > head.size())
            return !whole;
        return head.substr(offset, PE_SIGNATURE.size()) == PE_SIGNATURE;
    }

}

bool may_be_program(std::string_view head, bool whole)
{
    return starts_as(head, ELF_MAGIC, whole) || may_be_windows_program(head, whole);
}

}
