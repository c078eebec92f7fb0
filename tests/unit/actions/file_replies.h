#pragma once

// The file actions' fixed replies, written out here rather than taken from the code, so that a
// changed text fails the tests.
namespace vaxo::actions {

inline constexpr char const* NO_PROGRAMS = "Vaxo doesn't start programs or scripts from files";
inline constexpr char const* OUTSIDE = "Vaxo only looks inside your own user folder";
inline constexpr char const* NOT_A_FILE = "that's not an ordinary file";
inline constexpr char const* ONLY_REWRITES
    = "Vaxo only rewrites files in Documents\\Vaxo; use append_file to add to other files";
inline constexpr char const* ONLY_WRITES_TEXT = "Vaxo only writes text files";
inline constexpr char const* ONLY_ADDS_TO_TEXT = "Vaxo only adds to text files (.txt, .md, .csv\xE2\x80\xA6)";
inline constexpr char const* ONLY_READS_TEXT
    = "Vaxo can only read text files (.txt, .md, .csv, .json, .html\xE2\x80\xA6)";
inline constexpr char const* NEW_FILE_KINDS = "new files must be .txt .md .csv .html or .json";
inline constexpr char const* DEVICE = "Windows reads that name as a device, not a file";
inline constexpr char const* STREAM = "Windows reads that name as a hidden part of another file, not a file";

}
