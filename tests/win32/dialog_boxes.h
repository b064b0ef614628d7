// What the in-process drivers of the Win32 tests read of this thread's
// windows (their texts, their class names, and the dialog box that takes
// input now), and the keys they press in a dialog box.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tavlo::win32test {

std::string textOf(HWND window);
std::wstring classOf(HWND window);

// The width of `window`'s caption text in the system's caption font.
int captionTextWidth(HWND window);

// This thread's newest visible dialog box that takes input: a modal window
// disables its owner, so the enabled one is the innermost. With
// `unseenOnly`, a box that carries the property `seenProperty` (the mark a
// driver leaves on each box it has handed on) does not count.
HWND activeDialogBox(const wchar_t* seenProperty, bool unseenOnly);

// A keyboard message for `dialog`, as the modal loop handles it: to the
// window with the focus (with none in the dialog, to the dialog as a system
// key, as the system sends keys to an active window without a focused
// control), through the dialog manager first, then the characters and
// other keyboard messages it posted.
void sendKeyMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// A key pressed and let go, with Shift held for it if asked.
void pressKey(HWND dialog, WPARAM key, bool shift = false);

// Puts `text` on the clipboard as another program does, owned by `owner`;
// false when the clipboard could not be opened.
bool setClipboardText(HWND owner, std::u16string_view text);

}  // namespace tavlo::win32test
