#include "os/program_formats.h"

#include "program_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vaxo::os {

using testing::windows_program;

TEST(ProgramFormats, AreToldByHowTheFileStarts)
{
    std::string const cut_offset = windows_program().substr(0, 0x3E);
    std::string wrapping = windows_program().substr(0, 0x40);
    wrapping.replace(0x3C, 4, "\xFF\xFF\xFF\xFF");
    struct Case {
        char const* name;
        std::string head;
        bool whole;
        bool program;
    };
    Case const cases[] = {
        { "a Windows program", windows_program(), true, true },
        { "its header right after the offset", windows_program(0x40, 0x44), true, true },
        { "an ELF program", testing::elf_program(), true, true },
        { "ELF and nothing more",
            "\x7F"
            "ELF",
            true, true },
        { "an old Office document", testing::compound_document(), true, false },
        { "a zip archive", testing::zip_archive(), true, false },
        { "text that starts with MZ", "MZ is where the trip starts, and it goes on for a while yet.....", true, false },
        { "MZ alone", "MZ", true, false },
        { "an offset to something else", windows_program(0x80).replace(0x80, 2, "NE"), true, false },
        { "an offset past the end", windows_program(0x80, 0x100).substr(0, 0x82), true, false },
        { "the largest offset", wrapping, true, false },
        { "lower-case mz", "mz" + windows_program().substr(2), true, false },
        { "empty", "", true, false },
        // The head of a longer file: what it cannot hold counts as a program.
        { "a head that ends inside the offset", cut_offset, false, true },
        { "a head that ends inside ELF",
            "\x7F"
            "E",
            false, true },
        { "a head that ends after MZ", "MZ", false, true },
        { "a head of text", "plain text that goes o", false, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(may_be_program(c.head, c.whole), c.program);
    }
}

// The header of a Windows program may lie as far into the file as the head reaches; where it lies
// further, only the head's end keeps it from being told, so the file counts as a program.
TEST(ProgramFormats, AHeaderPastWhatIsReadCountsAsAProgram)
{
    auto const at = [](std::uint32_t header_at, std::size_t size) {
        return windows_program(header_at, size).substr(0, PROGRAM_HEAD_BYTES);
    };
    std::uint32_t const last = PROGRAM_HEAD_BYTES - 4;
    EXPECT_TRUE(may_be_program(at(last, PROGRAM_HEAD_BYTES), true));
    EXPECT_TRUE(may_be_program(at(last, PROGRAM_HEAD_BYTES + 100), false));
    std::string not_there = at(last, PROGRAM_HEAD_BYTES);
    not_there.replace(last, 2, "PX");
    EXPECT_FALSE(may_be_program(not_there, false));
    // One byte further the signature no longer fits in what is read.
    EXPECT_TRUE(may_be_program(at(last + 1, PROGRAM_HEAD_BYTES + 100), false));
    // In a file that ends there, it points past the end: no program.
    EXPECT_FALSE(may_be_program(at(last + 1, PROGRAM_HEAD_BYTES + 100), true));
}

}
