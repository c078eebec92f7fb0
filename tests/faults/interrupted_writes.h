#pragma once

// What the interrupted writer (interrupted_writer.cpp) writes at each step, shared with the test
// that kills it (interrupted_writes_test.cpp). Step 0 is what the test puts in place first.

#include <cstdint>
#include <string>

namespace vaxo::testing::interrupted {

// The orb is this wide; its saved place is the centre of its frame.
inline constexpr std::int32_t ORB_WIDTH = 40;

inline std::int32_t orb_left(std::uint64_t step)
{
    return static_cast<std::int32_t>(step % 700);
}
inline std::int32_t orb_top(std::uint64_t step)
{
    return static_cast<std::int32_t>(step % 300);
}

// "orb-position.txt" once the orb has moved to the place of `step`.
inline std::string orb_position_text(std::uint64_t step)
{
    return std::to_string(orb_left(step) + ORB_WIDTH / 2) + "," + std::to_string(orb_top(step));
}

inline bool consent_on(std::uint64_t step)
{
    return step % 2 == 0;
}

// "pc-allowed.txt" once consent has been set for `step`.
inline std::string consent_text(std::uint64_t step)
{
    return consent_on(step) ? "yes" : "no";
}

// What write_file puts in the note at `step`: near the most it takes (500,000 characters) and in
// four-byte characters, so that its writing takes long enough for kills to land in it, and
// different at every step. No line ends, so the file holds exactly this.
inline std::string note_content(std::uint64_t step)
{
    std::string const mark = std::to_string(step);
    std::string content = "note " + mark + " ";
    for (int i = 0; i < 490000; ++i)
        content += step % 2 == 0 ? "\U0001F600" : "\U0001F61B";
    return content + " end " + mark;
}

// What append_file adds to the journal at `step`, as it reaches the file (line ends as CR LF).
inline std::string journal_entry_request(std::uint64_t step)
{
    return "entry " + std::to_string(step) + " " + std::string(20000, static_cast<char>('A' + step % 26)) + "\n";
}
inline std::string journal_entry_written(std::uint64_t step)
{
    std::string entry = journal_entry_request(step);
    entry.insert(entry.size() - 1, "\r");
    return entry;
}

// The lines of the writer's log: "begin N" before the writes of step N, "done N" after them.
inline constexpr char const* LOG_FILE = "steps.log";

}
