/*
 * Texts and class names are copied out of the system into local buffers, and the dialog search
 * filters this thread's windows by state, class and mark.
 */
#include "dialog_boxes.h"

#include <vector>

#include "utf16.h"

namespace tavlo::win32test {

std::string textOf(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    // One element more for the terminating null: "OK" takes three, and a length of 0 still gives a
    // valid buffer.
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

HWND activeDialogBox(const wchar_t* seenProperty, bool unseenOnly)
{
    struct Search {
        const wchar_t* seenProperty;
        bool unseenOnly;
        HWND found;
    } search{seenProperty, unseenOnly, nullptr};
    // The lambda captures nothing, so it converts to a plain callback; `search` reaches it through
    // the LPARAM.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            if (IsWindowVisible(window) != FALSE && IsWindowEnabled(window) != FALSE && classOf(window) == L"#32770" &&
                (!s.unseenOnly || GetPropW(window, s.seenProperty) == nullptr)) {
                s.found = window;
                // Ends the enumeration, so the first match is kept.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace tavlo::win32test
