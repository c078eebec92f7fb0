#pragma once

#include <cstddef>
#include <string_view>

// Programs are told by how their files start, whatever their names: the desktop here hands a file it
// takes for a program to whatever runs such programs (a Windows program to wine, where that is
// registered), and it looks at the content when the name says nothing it knows. The formats of both
// systems: a Windows program ("MZ", and where the offset at 0x3C points, "PE" and two zero bytes)
// and an ELF program (0x7F "ELF"). Documents that share a container with programs (old Office
// files and installers are compound files, Java programs and new Office files zip archives) start
// otherwise and are not programs here.
namespace vaxo::os {

// How much of a file is read to tell. Linkers put a Windows program's header within its first few
// hundred bytes; a start that points past this much of a longer file counts as a program, so that no
// file hides its header beyond what is read, and 64 KiB is little to read before each opening.
inline constexpr std::size_t PROGRAM_HEAD_BYTES = 65536;

// True when `head`, the first bytes of a file (all of it when `whole`), may be a program of either
// format. A head that ends before its format can be told counts as one.
bool may_be_program(std::string_view head, bool whole);

}
