#include "message_box.h"

#include "wide_text.h"
#include "win32_window.h"

namespace tavlo::platform {

namespace {

// The message box being opened by this thread, widened when it activates.
thread_local HHOOK activationHook = nullptr;

// The width a window needs for its caption text beside the close box, and
// the frame on either side.
int captionNeeds(HWND window)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) == FALSE) {
        return 0;
    }
    const int length = GetWindowTextLengthW(window);
    std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
    caption.resize(static_cast<std::size_t>(GetWindowTextW(window, caption.data(), length + 1)));
    HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    HDC dc = GetDC(window);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE text{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    DeleteObject(font);
    return text.cx + GetSystemMetrics(SM_CXSIZE) + 4 * GetSystemMetrics(SM_CXDLGFRAME) + 2 * GetSystemMetrics(SM_CXEDGE);
}

// A message box is as wide as its text and buttons; a caption wider than
// those would be cut off by the close box, so the box widens, keeping its
// contents and itself centred where they were.
void widenToCaption(HWND box)
{
    RECT outer{};
    GetWindowRect(box, &outer);
    const int missing = captionNeeds(box) - (outer.right - outer.left);
    if (missing <= 0) {
        return;
    }
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(HWND_DESKTOP, box, reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(child, nullptr, r.left + missing / 2, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetWindowPos(box, nullptr, outer.left - missing / 2, outer.top, outer.right - outer.left + missing,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The first window the thread activates after the hook is set is the
// message box, built and about to be shown.
LRESULT CALLBACK onActivation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && activationHook != nullptr) {
        UnhookWindowsHookEx(activationHook);
        activationHook = nullptr;
        widenToCaption(reinterpret_cast<HWND>(wParam));
        return 0;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void showMessageBox(WindowRef owner, std::string_view text, std::string_view caption)
{
    activationHook = SetWindowsHookExW(WH_CBT, onActivation, nullptr, GetCurrentThreadId());
    MessageBoxW(hwndOf(owner), wideFromUtf8(text).c_str(), wideFromUtf8(caption).c_str(), MB_OK);
    if (activationHook != nullptr) {
        UnhookWindowsHookEx(activationHook);
        activationHook = nullptr;
    }
}

}  // namespace tavlo::platform
