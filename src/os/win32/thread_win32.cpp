#include "os/thread.h"

#include "os/fs.h"
#include "os/win32/wide_text.h"

#include <windows.h>

#include <process.h>

namespace vaxo::os {

namespace {

    struct ThreadStart {
        std::string name;
        std::function<void()> body;
    };

    // SetThreadDescription exists from Windows 10 1607 on; look it up so older systems still start.
    void name_current_thread(std::string const& name)
    {
        using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
        HMODULE const kernel = GetModuleHandleW(L"kernel32.dll");
        if (kernel == nullptr)
            return;
        auto const set_description
            = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
        if (set_description != nullptr)
            set_description(GetCurrentThread(), widen(name).c_str());
    }

    unsigned __stdcall thread_entry(void* argument)
    {
        auto* start = static_cast<ThreadStart*>(argument);
        name_current_thread(start->name);
        start->body();
        return 0;
    }

}

Status run_thread_and_join(std::string const& name, std::size_t stack_size, std::function<void()> body)
{
    ThreadStart start { name, std::move(body) };
    // _beginthreadex keeps the C runtime's per-thread state right; the size is committed as the
    // thread's reserve, not only its initial commit.
    uintptr_t const handle = _beginthreadex(
        nullptr, static_cast<unsigned>(stack_size), &thread_entry, &start, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == 0)
        return make_error(os_error_text(static_cast<int>(GetLastError())));
    HANDLE const thread = reinterpret_cast<HANDLE>(handle);
    DWORD const waited = WaitForSingleObject(thread, INFINITE);
    DWORD const error = GetLastError();
    CloseHandle(thread);
    if (waited == WAIT_FAILED)
        return make_error(os_error_text(static_cast<int>(error)));
    return {};
}

}
