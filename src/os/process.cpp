#include "os/process.h"

#include "os/fs.h"
#include "support/utf8.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unicode/uchar.h>
#endif

#include <algorithm>

namespace vaxo::os {

ProcessCommand process_command(std::string program, std::vector<std::string> args)
{
    ProcessCommand command;
    command.program = std::move(program);
    command.args = std::move(args);
    return command;
}

bool is_whole_command(ProcessCommand const& command)
{
    auto const whole = [](std::string_view text) { return text.find('\0') == std::string_view::npos; };
    if (!whole(command.program) || !std::all_of(command.args.begin(), command.args.end(), whole))
        return false;
    return std::all_of(command.env.begin(), command.env.end(), [&whole](EnvironmentEntry const& entry) {
        return whole(entry.first) && whole(entry.second) && entry.first.find('=') == std::string::npos;
    });
}

Child::Child(std::shared_ptr<ProcessHandle> process, std::intptr_t out, std::intptr_t err)
    : m_process(std::move(process))
    , m_out(out)
    , m_err(err)
{
}

Child::Child(Child&& other) noexcept
    : m_process(std::move(other.m_process))
    , m_out(std::exchange(other.m_out, NO_PIPE))
    , m_err(std::exchange(other.m_err, NO_PIPE))
    , m_pending(std::move(other.m_pending))
    , m_stdout_ended(other.m_stdout_ended)
{
}

Child& Child::operator=(Child&& other) noexcept
{
    if (this == &other)
        return *this;
    close_pipes();
    m_process = std::move(other.m_process);
    m_out = std::exchange(other.m_out, NO_PIPE);
    m_err = std::exchange(other.m_err, NO_PIPE);
    m_pending = std::move(other.m_pending);
    m_stdout_ended = other.m_stdout_ended;
    return *this;
}

Child::~Child()
{
    close_pipes();
}

Result<int> wait_process(Child& child)
{
    child.close_pipes();
    return child.process()->collect();
}

Result<ProcessOutput> wait_process_output(Child child)
{
    auto output = read_process_output(child);
    if (!output)
        return output.error();
    auto status = wait_process(child);
    if (!status)
        return status.error();
    output->status = *status;
    return output;
}

Result<ProcessOutput> run_process_output(ProcessCommand const& command)
{
    auto child = spawn_process(command);
    if (!child)
        return child.error();
    return wait_process_output(std::move(*child));
}

Result<std::optional<std::string>> read_pipe_line(Child& child)
{
    std::size_t scanned = 0;
    while (true) {
        auto const newline = child.m_pending.find('\n', scanned);
        if (newline != std::string::npos) {
            std::size_t end = newline;
            if (end > 0 && child.m_pending[end - 1] == '\r')
                --end;
            std::string line = child.m_pending.substr(0, end);
            child.m_pending.erase(0, newline + 1);
            return std::optional<std::string>(std::move(line));
        }
        if (child.m_stdout_ended) {
            if (child.m_pending.empty())
                return std::optional<std::string>();
            return std::optional<std::string>(std::exchange(child.m_pending, {}));
        }
        scanned = child.m_pending.size();
        char buffer[PIPE_READ_SIZE];
        auto const count = read_pipe(child, buffer, sizeof buffer);
        if (!count)
            return count.error();
        if (*count == 0)
            child.m_stdout_ended = true;
        child.m_pending.append(buffer, *count);
    }
}

bool stop_process_tree(ProcessHandle& process)
{
    return process.stop_tree();
}

namespace {

    // Windows compares variable names ordinally after simple upper-casing; on Windows the system's own
    // table does it, elsewhere ICU's.
    char32_t simple_upper(char32_t c)
    {
#ifdef _WIN32
        if (c > 0xFFFF)
            return c;
        wchar_t unit = static_cast<wchar_t>(c);
        CharUpperBuffW(&unit, 1);
        return static_cast<char32_t>(unit);
#else
        return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
#endif
    }

    std::u32string folded_name(std::string_view name)
    {
        std::u32string folded = to_utf32(name);
        for (auto& c : folded)
            c = simple_upper(c);
        return folded;
    }

    bool same_name(std::string_view a, std::string_view b, NameCase name_case)
    {
        if (name_case == NameCase::sensitive)
            return a == b;
        return folded_name(a) == folded_name(b);
    }

}

std::vector<EnvironmentEntry> merge_environment(
    std::vector<EnvironmentEntry> inherited, std::vector<EnvironmentEntry> const& extra, NameCase name_case)
{
    for (auto const& entry : extra) {
        std::erase_if(
            inherited, [&](EnvironmentEntry const& old) { return same_name(old.first, entry.first, name_case); });
        inherited.push_back(entry);
    }
    return inherited;
}

std::string quote_windows_argument(std::string_view argument)
{
    bool const plain = !argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos;
    if (plain)
        return std::string(argument);
    // Backslashes are literal except in front of a quotation mark (or the closing one), where each
    // must be doubled and the mark itself escaped.
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char const c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"')
            quoted.append(backslashes * 2 + 1, '\\');
        else
            quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, '\\');
    quoted.push_back('"');
    return quoted;
}

}
