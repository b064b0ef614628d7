/*
 * Finds dialog boxes of the calling thread, reads their texts and feeds them keys, and fills the
 * clipboard. A key press becomes a down and an up message, each aimed at the focused control and
 * run through the dialog manager together with the characters it posts, as a modal loop would do.
 * Nothing is stored here between calls; they work on the thread's focus, keyboard state and
 * message queue, so they belong on the thread that owns the dialog.
 */
#include "dialog_boxes.h"

#include <algorithm>
#include <vector>

#include "utf16.h"

namespace tavlo::win32test {

std::string textOf(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 1);
    // The reported length can be larger than the text, so the result is cut at the count really
    // copied.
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
    // A window's device context does not come with the caption font, so the width in pixels is
    // right only with that font selected.
    HGDIOBJ previous = SelectObject(dc, font);
    std::vector<wchar_t> caption(static_cast<std::size_t>(std::max(GetWindowTextLengthW(window), 0)) + 1);
    const int length = GetWindowTextW(window, caption.data(), static_cast<int>(caption.size()));
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.data(), std::max(length, 0), &size);
    // The font must be out of the device context before it can be deleted.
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
            // A dialog that has opened a modal one is disabled meanwhile, so the enabled test
            // finds the inner one. The class is the system's own for dialogs and message boxes
            // alike.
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

namespace {

// A message as the modal loop handles it: the dialog manager first, which
// turns a key into a command or a move of the focus, or else translated (a
// key's character is posted) and dispatched.
void deliver(HWND dialog, MSG message)
{
    if (IsDialogMessageW(dialog, &message) == FALSE) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The characters and other keyboard messages a key has posted, handled as
// the modal loop would handle them next.
void deliverPostedKeys(HWND dialog)
{
    MSG message;
    // No window is named in the filter, so keys posted to any window of the thread are taken,
    // including those posted while this loop delivers.
    while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE) != FALSE) {
        deliver(dialog, message);
    }
}

}  // namespace

void sendKeyMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND focus = GetFocus();
    const bool focused = focus != nullptr && (focus == dialog || IsChild(dialog, focus) != FALSE);
    MSG m{};
    m.hwnd = focused ? focus : dialog;
    m.message = message;
    // With no focused window the system sends keys to the active window as WM_SYSKEYDOWN and
    // WM_SYSKEYUP; characters keep their message.
    if (!focused && message == WM_KEYDOWN) {
        m.message = WM_SYSKEYDOWN;
    } else if (!focused && message == WM_KEYUP) {
        m.message = WM_SYSKEYUP;
    }
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    deliver(dialog, m);
    deliverPostedKeys(dialog);
}

void pressKey(HWND dialog, WPARAM key, bool shift)
{
    // The dialog manager reads Shift from the keyboard's state, as for
    // Shift+Tab.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE shiftBefore = keys[VK_SHIFT];
    if (shift) {
        keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
    }
    constexpr LPARAM kDown = 1;
    // A key's release: the previous state down and the transition bits set.
    constexpr LPARAM kUp = 1 | (LPARAM{3} << 30);
    sendKeyMessage(dialog, WM_KEYDOWN, key, kDown);
    // The key down may already have ended the dialog, as Enter or Escape can, and then there is no
    // window for the release.
    if (IsWindow(dialog) != FALSE) {
        sendKeyMessage(dialog, WM_KEYUP, key, kUp);
    }
    if (shift) {
        // Read afresh, so that only Shift is put back and other changes made while the key was
        // handled survive.
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shiftBefore;
        SetKeyboardState(keys);
    }
}

bool setClipboardText(HWND owner, std::u16string_view text)
{
    if (OpenClipboard(owner) == FALSE) {
        return false;
    }
    // Emptying also makes the owner window the clipboard's owner, which SetClipboardData needs.
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    auto* units = static_cast<char16_t*>(GlobalLock(block));
    std::copy(text.begin(), text.end(), units);
    units[text.size()] = u'\0';
    GlobalUnlock(block);
    // From here the system owns the block, so it is not freed.
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    return true;
}

}  // namespace tavlo::win32test
