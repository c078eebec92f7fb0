#include "os/icon_resource.h"
#include "support/icon_pixels.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace vaxo::os {

namespace {

    constexpr ULONG_PTR DEFAULT_IMAGE_RESOURCE = 32512;
    constexpr int FALLBACK_SIZE = 32;
    constexpr HRESULT FAILED_WITHOUT_CODE = static_cast<HRESULT>(0x80004005); // E_FAIL

    // The values the system hands back for "no handle"; a handle is usable only when it is neither.
    bool is_valid(void const* handle)
    {
        return handle != nullptr && handle != reinterpret_cast<void const*>(static_cast<LONG_PTR>(-1));
    }

    HRESULT hresult_from_win32(DWORD code)
    {
        if (code == 0)
            return 0;
        return static_cast<HRESULT>((code & 0xFFFFu) | (static_cast<DWORD>(FACILITY_WIN32) << 16) | 0x80000000u);
    }

    // Kept only as far as the caller discards it: a system error code, optionally with a text.
    Error system_error(HRESULT code, std::string text = {})
    {
        if (!text.empty())
            return make_error(std::move(text));
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "HRESULT 0x%08lX", static_cast<unsigned long>(code));
        return make_error(buffer);
    }

    int large_icon_metric(int index)
    {
        int const value = GetSystemMetrics(index);
        return value > 0 ? value : FALLBACK_SIZE;
    }

    // 32-bit pixels of a bitmap as blue, green, red, fourth byte, rows from top to bottom.
    Result<std::vector<std::uint8_t>> read_bitmap_pixels(HBITMAP bitmap, int width, int height)
    {
        std::uint64_t const size = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4u;
        if (size > static_cast<std::uint64_t>((std::numeric_limits<std::int64_t>::max)()))
            std::abort();
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size), 0);

        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // rows from top to bottom
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;

        HDC const dc = CreateCompatibleDC(nullptr);
        int const copied = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), buffer.data(), &info, DIB_RGB_COLORS);
        DWORD const last_error = GetLastError();
        if (dc != nullptr)
            DeleteDC(dc);

        if (copied == height)
            return buffer;
        if (last_error != 0)
            return system_error(hresult_from_win32(last_error));
        return system_error(FAILED_WITHOUT_CODE,
            "GetDIBits copied " + std::to_string(copied) + " of " + std::to_string(height) + " scan lines");
    }

    // The loaded image and the two bitmaps GetIconInfo hands out; released in that order on every path.
    class IconHandles {
    public:
        explicit IconHandles(HICON icon)
            : m_icon(icon)
        {
        }
        IconHandles(IconHandles const&) = delete;
        IconHandles& operator=(IconHandles const&) = delete;
        ~IconHandles()
        {
            if (is_valid(m_info.hbmColor))
                DeleteObject(m_info.hbmColor);
            if (is_valid(m_info.hbmMask))
                DeleteObject(m_info.hbmMask);
            DestroyIcon(m_icon);
        }

        bool read_info() { return GetIconInfo(m_icon, &m_info) != FALSE; }
        HBITMAP colour() const { return m_info.hbmColor; }
        HBITMAP mask() const { return m_info.hbmMask; }

    private:
        HICON m_icon;
        ICONINFO m_info {};
    };

}

std::optional<RgbaImage> load_icon_resource_image()
{
    int const width = large_icon_metric(SM_CXICON);
    int const height = large_icon_metric(SM_CYICON);

    HMODULE const module = GetModuleHandleW(nullptr);
    if (module == nullptr)
        return std::nullopt;
    HANDLE const loaded = LoadImageW(
        module, reinterpret_cast<LPCWSTR>(DEFAULT_IMAGE_RESOURCE), IMAGE_ICON, width, height, LR_DEFAULTCOLOR);
    if (!is_valid(loaded))
        return std::nullopt;

    IconHandles handles(static_cast<HICON>(loaded));
    if (!handles.read_info())
        return std::nullopt;
    // Without a colour bitmap the image is monochrome, which the window image cannot show.
    if (!is_valid(handles.colour()))
        return std::nullopt;

    auto colour = read_bitmap_pixels(handles.colour(), width, height);
    if (!colour)
        return std::nullopt;
    auto pixels = icon_pixels_to_rgba(
        std::move(colour.value()), [&] { return read_bitmap_pixels(handles.mask(), width, height); });
    if (!pixels)
        return std::nullopt;
    return RgbaImage { std::move(pixels.value()), static_cast<std::uint32_t>(width),
        static_cast<std::uint32_t>(height) };
}

}
