// A small Windows program that the process tests start as a child. The first argument picks what
// it does; it exists because the tests need a real child whose behaviour they know.
//   env NAME          print the value of NAME (or "<unset>") and the number of entries named so,
//                     compared without case
//   flood N           write N bytes to standard output and N bytes to standard error, interleaved
//   console           print "console" when the process has a console window, else "no console"
//   tree FILE         start a copy of itself that sleeps, write its id to FILE, then sleep
//   sleep             sleep for a minute
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace {

int count_named(wchar_t const* name)
{
    wchar_t* block = GetEnvironmentStringsW();
    int count = 0;
    std::size_t const length = std::wcslen(name);
    for (wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        if (_wcsnicmp(entry, name, length) == 0 && entry[length] == L'=')
            ++count;
    }
    FreeEnvironmentStringsW(block);
    return count;
}

std::string utf8(wchar_t const* text)
{
    int const size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

int print_env(wchar_t const* name)
{
    wchar_t value[32768];
    DWORD const size = GetEnvironmentVariableW(name, value, 32768);
    std::string const shown = size == 0 ? "<unset>" : utf8(value);
    std::printf("%s %d\n", shown.c_str(), count_named(name));
    return 0;
}

int flood(long bytes)
{
    std::string const chunk(4096, 'o');
    std::string const err_chunk(4096, 'e');
    for (long written = 0; written < bytes; written += 4096) {
        std::fwrite(chunk.data(), 1, chunk.size(), stdout);
        std::fwrite(err_chunk.data(), 1, err_chunk.size(), stderr);
    }
    return 0;
}

int tree(wchar_t const* file)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" sleep";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info {};
    if (!CreateProcessW(
            nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info))
        return 3;
    FILE* out = _wfopen(file, L"w");
    std::fprintf(out, "%lu", info.dwProcessId);
    std::fclose(out);
    Sleep(60000);
    return 0;
}

}

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    // Line ends as written, so the tests compare exact bytes.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::wstring const mode = argv[1];
    if (mode == L"env" && argc > 2)
        return print_env(argv[2]);
    if (mode == L"flood" && argc > 2)
        return flood(std::wcstol(argv[2], nullptr, 10));
    if (mode == L"console") {
        std::printf(GetConsoleWindow() != nullptr ? "console\n" : "no console\n");
        return 0;
    }
    if (mode == L"tree" && argc > 2)
        return tree(argv[2]);
    if (mode == L"sleep") {
        Sleep(60000);
        return 0;
    }
    return 2;
}
