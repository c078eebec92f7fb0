#include "os/process.h"

#include "os/fs.h"
#include "os/win32/wide_text.h"

#include <windows.h>

#include <optional>
#include <thread>

namespace vaxo::os {

namespace {

    HANDLE as_handle(std::intptr_t pipe)
    {
        return reinterpret_cast<HANDLE>(pipe);
    }

    std::string last_error_text()
    {
        return os_error_text(static_cast<int>(GetLastError()));
    }

    void close_handle(std::intptr_t& pipe)
    {
        if (pipe == Child::NO_PIPE)
            return;
        CloseHandle(as_handle(pipe));
        pipe = Child::NO_PIPE;
    }

    std::vector<EnvironmentEntry> inherited_environment()
    {
        std::vector<EnvironmentEntry> entries;
        wchar_t* const block = GetEnvironmentStringsW();
        if (block == nullptr)
            return entries;
        for (wchar_t const* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
            std::wstring_view const text(entry);
            // Names of the per-drive folders begin with '=': the separator is the first '=' after that.
            auto const equals = text.find(L'=', 1);
            if (equals == std::wstring_view::npos)
                continue;
            entries.emplace_back(narrow(text.substr(0, equals)), narrow(text.substr(equals + 1)));
        }
        FreeEnvironmentStringsW(block);
        return entries;
    }

    std::wstring environment_block(std::vector<EnvironmentEntry> const& extra)
    {
        std::wstring block;
        for (auto const& [name, value] : merge_environment(inherited_environment(), extra, NameCase::insensitive)) {
            block += widen(name);
            block += L'=';
            block += widen(value);
            block += L'\0';
        }
        if (block.empty())
            block += L'\0';
        block += L'\0';
        return block;
    }

    bool is_file(std::wstring const& path)
    {
        DWORD const attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }

    // The program as a path: a bare name is looked for in the folders of PATH, in order, and only
    // there (never in the current folder).
    std::optional<std::wstring> find_program(std::string const& program)
    {
        std::wstring name = widen(program);
        if (name.find_first_of(L"\\/") != std::wstring::npos)
            return name;
        // As the system does, a name without an extension means a program ending in ".exe".
        if (name.find(L'.') == std::wstring::npos)
            name += L".exe";
        DWORD const size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
        std::wstring path(size, L'\0');
        path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));
        std::size_t start = 0;
        while (start <= path.size()) {
            auto end = path.find(L';', start);
            if (end == std::wstring::npos)
                end = path.size();
            std::wstring folder = path.substr(start, end - start);
            start = end + 1;
            if (folder.empty())
                continue;
            if (folder.back() != L'\\' && folder.back() != L'/')
                folder += L'\\';
            if (is_file(folder + name))
                return folder + name;
        }
        return std::nullopt;
    }

    HANDLE open_null(DWORD access)
    {
        SECURITY_ATTRIBUTES inheritable { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
        return CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr);
    }

    // The program's end is not inherited; the child's end is, but only by this child (see the handle
    // list in spawn_process).
    bool make_pipe(HANDLE& read_end, HANDLE& write_end)
    {
        SECURITY_ATTRIBUTES inheritable { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
        if (!CreatePipe(&read_end, &write_end, &inheritable, 0))
            return false;
        SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
        return true;
    }

    struct ChildStreams {
        HANDLE input = INVALID_HANDLE_VALUE;
        HANDLE output = INVALID_HANDLE_VALUE;
        HANDLE error = INVALID_HANDLE_VALUE;
        HANDLE output_read = INVALID_HANDLE_VALUE;
        HANDLE error_read = INVALID_HANDLE_VALUE;

        void close_child_ends()
        {
            for (HANDLE* handle : { &input, &output, &error }) {
                if (*handle != INVALID_HANDLE_VALUE)
                    CloseHandle(*handle);
                *handle = INVALID_HANDLE_VALUE;
            }
        }
        void close_all()
        {
            close_child_ends();
            for (HANDLE* handle : { &output_read, &error_read }) {
                if (*handle != INVALID_HANDLE_VALUE)
                    CloseHandle(*handle);
                *handle = INVALID_HANDLE_VALUE;
            }
        }
    };

    bool open_stream(Stdio mode, HANDLE& child_end, HANDLE& program_end)
    {
        if (mode == Stdio::null) {
            child_end = open_null(GENERIC_WRITE);
            return child_end != INVALID_HANDLE_VALUE;
        }
        return make_pipe(program_end, child_end);
    }

    std::wstring command_line(std::wstring const& program, std::vector<std::string> const& args)
    {
        std::string line = quote_windows_argument(narrow(program));
        for (auto const& arg : args)
            line += " " + quote_windows_argument(arg);
        return widen(line);
    }

    Result<std::string> read_to_end(HANDLE pipe)
    {
        std::string bytes;
        char buffer[65536];
        while (true) {
            DWORD count = 0;
            if (!ReadFile(pipe, buffer, sizeof buffer, &count, nullptr)) {
                DWORD const error = GetLastError();
                if (error == ERROR_BROKEN_PIPE)
                    return bytes;
                return make_error(os_error_text(static_cast<int>(error)));
            }
            if (count == 0)
                return bytes;
            bytes.append(buffer, count);
        }
    }

}

ProcessHandle::ProcessHandle(std::uint32_t id, void* native)
    : m_id(id)
    , m_native(native)
{
}

ProcessHandle::~ProcessHandle()
{
    if (m_native != nullptr)
        CloseHandle(m_native);
}

Result<int> ProcessHandle::collect()
{
    if (WaitForSingleObject(m_native, INFINITE) == WAIT_FAILED)
        return make_error(last_error_text());
    std::lock_guard lock(m_lock);
    DWORD status = 0;
    GetExitCodeProcess(m_native, &status);
    // Closing the last handle lets the system give the id to another process.
    CloseHandle(m_native);
    m_native = nullptr;
    m_collected = true;
    return static_cast<int>(status);
}

bool ProcessHandle::stop_tree()
{
    // The open process handle keeps the id from being reused while taskkill looks it up.
    std::lock_guard lock(m_lock);
    if (m_collected)
        return false;
    auto command = process_command("taskkill.exe", { "/PID", std::to_string(m_id), "/T", "/F" });
    command.creation_flags = CREATE_NO_WINDOW_FLAG;
    (void)run_process_output(command);
    return true;
}

void Child::close_stdout()
{
    close_handle(m_out);
}

void Child::close_pipes()
{
    close_handle(m_out);
    close_handle(m_err);
}

Result<Child> spawn_process(ProcessCommand const& command)
{
    if (!is_whole_command(command))
        return make_error(os_error_text(ERROR_INVALID_PARAMETER));
    auto const program = find_program(command.program);
    if (!program)
        return make_error(os_error_text(ERROR_FILE_NOT_FOUND));

    ChildStreams streams;
    streams.input = open_null(GENERIC_READ);
    if (streams.input == INVALID_HANDLE_VALUE || !open_stream(command.stdout_mode, streams.output, streams.output_read)
        || !open_stream(command.stderr_mode, streams.error, streams.error_read)) {
        auto error = last_error_text();
        streams.close_all();
        return make_error(error);
    }

    // Only this child's three standard handles are inherited, so that children started at the same
    // time by other threads never hold this child's pipes open.
    HANDLE inherited[] = { streams.input, streams.output, streams.error };
    SIZE_T list_size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
    std::vector<char> list_storage(list_size);
    auto* const list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_storage.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &list_size)
        || !UpdateProcThreadAttribute(
            list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr, nullptr)) {
        auto error = last_error_text();
        streams.close_all();
        return make_error(error);
    }

    STARTUPINFOEXW startup {};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = streams.input;
    startup.StartupInfo.hStdOutput = streams.output;
    startup.StartupInfo.hStdError = streams.error;
    startup.lpAttributeList = list;

    std::wstring line = command_line(*program, command.args);
    std::wstring environment = environment_block(command.env);
    PROCESS_INFORMATION info {};
    BOOL const started = CreateProcessW(program->c_str(), line.data(), nullptr, nullptr, TRUE,
        command.creation_flags | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT, environment.data(), nullptr,
        &startup.StartupInfo, &info);
    auto const error = started ? std::string() : last_error_text();
    DeleteProcThreadAttributeList(list);
    streams.close_child_ends();
    if (!started) {
        streams.close_all();
        return make_error(error);
    }
    CloseHandle(info.hThread);
    auto process = std::make_shared<ProcessHandle>(GetProcessId(info.hProcess), info.hProcess);
    auto const pipe = [](HANDLE handle) {
        return handle == INVALID_HANDLE_VALUE ? Child::NO_PIPE : reinterpret_cast<std::intptr_t>(handle);
    };
    return Child(std::move(process), pipe(streams.output_read), pipe(streams.error_read));
}

Result<ProcessOutput> read_process_output(Child& child)
{
    // Anonymous pipes cannot be read overlapped: standard error gets a thread of its own while this
    // one reads standard output, so neither pipe can fill up and stall the child.
    ProcessOutput output;
    std::optional<Result<std::string>> error_bytes;
    std::thread error_reader;
    if (child.stderr_pipe() != Child::NO_PIPE) {
        HANDLE const pipe = as_handle(child.stderr_pipe());
        try {
            error_reader = std::thread([pipe, &error_bytes] { error_bytes = read_to_end(pipe); });
        } catch (std::system_error const& error) {
            return make_error(os_error_text(error.code()));
        }
    }
    Result<std::string> out_bytes = std::string();
    if (child.stdout_pipe() != Child::NO_PIPE)
        out_bytes = read_to_end(as_handle(child.stdout_pipe()));
    if (error_reader.joinable())
        error_reader.join();
    child.close_pipes();
    if (!out_bytes)
        return out_bytes.error();
    output.out = std::move(*out_bytes);
    if (error_bytes && !*error_bytes)
        return error_bytes->error();
    if (error_bytes)
        output.err = std::move(**error_bytes);
    return output;
}

Result<std::size_t> read_pipe(Child& child, char* buffer, std::size_t capacity)
{
    if (child.stdout_pipe() == Child::NO_PIPE)
        return std::size_t { 0 };
    DWORD count = 0;
    if (ReadFile(as_handle(child.stdout_pipe()), buffer, static_cast<DWORD>(capacity), &count, nullptr))
        return static_cast<std::size_t>(count);
    DWORD const error = GetLastError();
    if (error == ERROR_BROKEN_PIPE)
        return std::size_t { 0 };
    return make_error(os_error_text(static_cast<int>(error)));
}

std::uint32_t current_process_id()
{
    return GetCurrentProcessId();
}

}
