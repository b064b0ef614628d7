#include "dialog_boxes.h"

#include <algorithm>
#include <vector>

#include "utf16.h"

namespace tavlo::win32test {

std::string textOf(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 1);
    const int copied = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
    return text::toUtf8(std::u16string(buffer.data(), buffer.data() + (copied > 0 ? copied : 0)));
}

std::wstring classOf(HWND window)
{
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    return std::wstring(name, static_cast<std::size_t>(length > 0 ? length : 0));
}

int captionTextWidth(HWND window)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    HDC dc = GetDC(window);
    HGDIOBJ previous = SelectObject(dc, font);
    std::vector<wchar_t> caption(static_cast<std::size_t>(std::max(GetWindowTextLengthW(window), 0)) + 1);
    const int length = GetWindowTextW(window, caption.data(), static_cast<int>(caption.size()));
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.data(), std::max(length, 0), &size);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    DeleteObject(font);
    return size.cx;
}

HWND activeDialogBox(const wchar_t* seenProperty, bool unseenOnly)
{
    struct Search {
        const wchar_t* seenProperty;
        bool unseenOnly;
        HWND found;
    } search{seenProperty, unseenOnly, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            if (IsWindowVisible(window) != FALSE && IsWindowEnabled(window) != FALSE && classOf(window) == L"#32770" &&
                (!s.unseenOnly || GetPropW(window, s.seenProperty) == nullptr)) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace tavlo::win32test
