#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

// How the files of programs and of documents that share a container with programs start, as far
// as anything that tells them apart looks: enough to plant one under any name.
namespace vaxo::testing {

// A Windows program: "MZ", at 0x3C the offset of its header, and there "PE" and two zero bytes.
// With the header at 0x40 and everything else zero it is plain text to JSON, as a page could
// write it.
inline std::string windows_program(std::uint32_t header_at = 0x80, std::size_t size = 0x400)
{
    std::string bytes(std::max<std::size_t>(size, header_at + 4), '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    for (int i = 0; i < 4; ++i)
        bytes[0x3C + i] = static_cast<char>((header_at >> (8 * i)) & 0xFF);
    bytes.replace(header_at, 4, std::string("PE\0\0", 4));
    return bytes;
}

// An ELF program (Linux and the other systems here): 0x7F "ELF", 64 bits, little-endian.
inline std::string elf_program()
{
    std::string bytes = "\x7F"
                        "ELF\x02\x01\x01";
    bytes.resize(0x200, '\0');
    return bytes;
}

// An old Office document: a compound file, the container that Windows installers (.msi) use too.
inline std::string compound_document()
{
    std::string bytes = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    bytes.resize(0x400, '\0');
    return bytes;
}

// A zip archive, the container of Java programs and Windows app packages as of new Office files.
inline std::string zip_archive()
{
    std::string bytes = "PK\x03\x04\x14";
    bytes.resize(0x100, '\0');
    return bytes;
}

}
